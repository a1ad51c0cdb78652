#include "checks/simulator/RootSourceCheck.h"

#include "core/TextFormat.h"

void DescribeRootSource(const SupportFacts& facts, SupportFindings& findings)
{
    const SimRootSource& source = facts.rootSource;
    switch (source.kind) {
    case SimRootSource::Kind::Registry:
        findings.details.push_back(FormatText(
            L"Simulator folder found in: %s\\%s, value %s",
            {source.location.root == RegistryRoot::LocalMachine ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER",
             source.location.keyPath, source.location.valueName}));
        break;
    case SimRootSource::Kind::FolderPicker:
        findings.details.push_back(L"Simulator folder found in: chosen in the folder picker");
        break;
    case SimRootSource::Kind::NotFound:
        findings.details.push_back(L"Simulator folder found in: not known");
        break;
    }
}
