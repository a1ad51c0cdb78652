#pragma once
// Loader-list entries as one line each, for tests that compare what a reader found.
#include <string>
#include <vector>

#include "checks/formats/LoaderListDocument.h"

// An entry in one line, "-" for a child that was not there, so a mismatch shows what differs.
inline std::wstring Describe(const LoaderListAddon& addon)
{
    auto field = [](bool present, const std::wstring& text) { return present ? L"[" + text + L"]" : L"-"; };
    return std::to_wstring(addon.line) + L" name" + field(addon.hasName, addon.name) + L" path" +
           field(addon.hasPath, addon.path) + L" disabled" + field(addon.hasDisabled, addon.disabled) + L" manual" +
           field(addon.hasManualLoad, addon.manualLoad) + L" command" + field(addon.hasCommandLine, addon.commandLine);
}

inline std::vector<std::wstring> Describe(const std::vector<LoaderListAddon>& addons)
{
    std::vector<std::wstring> lines;
    for (const auto& addon : addons)
        lines.push_back(Describe(addon));
    return lines;
}
