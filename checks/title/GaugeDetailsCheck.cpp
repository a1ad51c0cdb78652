#include "checks/title/GaugeDetailsCheck.h"

#include "checks/modules/ImportResolution.h"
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
        if (!gauge.contents.clrRuntime.empty())
            findings.details.push_back(FormatText(L"    .NET runtime: %s", {gauge.contents.clrRuntime}));
        if (std::wstring imports = DescribeImports(gauge.contents); !imports.empty())
            findings.details.push_back(std::move(imports));
        for (std::wstring& missing : DescribeMissingImports(gauge.contents))
            findings.details.push_back(std::move(missing));
    }
    if (!any)
        findings.details.push_back(L"  none of the title's gauge files exists");
}
