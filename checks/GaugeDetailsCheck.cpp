#include "checks/GaugeDetailsCheck.h"

#include "core/TextFormat.h"

void DescribeGauges(const SupportFacts& facts, SupportFindings& findings)
{
    findings.details.push_back(L"Gauge files:");
    bool any = false;
    for (const GaugeFileFacts& gauge : facts.gauges) {
        if (!gauge.exists)
            continue;
        any = true;
        findings.details.push_back(FormatText(L"  ..\\%s: %d bytes, changed %s, %s",
                                              {gauge.file, static_cast<long long>(gauge.size), gauge.lastWriteUtc,
                                               gauge.version.empty() ? L"no version" : L"version " + gauge.version}));
    }
    if (!any)
        findings.details.push_back(L"  none of the title's gauge files exists");
}
