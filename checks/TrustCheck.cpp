#include "checks/TrustCheck.h"

#include "checks/CheckPaths.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"

namespace {
std::wstring_view Trimmed(std::wstring_view text)
{
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r'))
        text.remove_suffix(1);
    return text;
}

const TrustedModule* FindTrust(const std::vector<TrustedModule>& trusted, const std::wstring& path)
{
    for (const TrustedModule& module : trusted)
        if (SamePath(module.modulePath, path))
            return &module;
    return nullptr;
}
} // namespace

std::vector<TrustedModule> ReadTrustedSection(std::wstring_view configText)
{
    std::vector<TrustedModule> trusted;
    bool inSection = false;
    while (!configText.empty()) {
        size_t end = configText.find(L'\n');
        std::wstring_view line = Trimmed(configText.substr(0, end));
        configText.remove_prefix(end == std::wstring_view::npos ? configText.size() : end + 1);
        if (line.starts_with(L'[')) {
            inSection = FoldCase(line) == L"[TRUSTED]";
            continue;
        }
        const size_t equals = line.rfind(L'=');
        if (!inSection || equals == std::wstring_view::npos)
            continue;
        const std::wstring_view key = Trimmed(line.substr(0, equals));
        const size_t dot = key.rfind(L'.');
        if (dot == std::wstring_view::npos)
            continue;
        trusted.push_back({std::wstring(key.substr(0, dot)), std::wstring(Trimmed(line.substr(equals + 1)))});
    }
    return trusted;
}

std::wstring TrustMeaning(const std::wstring& value)
{
    if (value == L"1" || value == L"2")
        return FormatText(L"trusted (%s)", {value});
    if (IsMistrusted(value))
        return FormatText(L"never to be loaded (%s)", {value});
    return FormatText(L"unknown answer (%s)", {value});
}

bool IsMistrusted(const std::wstring& value)
{
    return value == L"-1" || value == L"-2";
}

const wchar_t* SimConfigFile(int platform)
{
    switch (platform) {
    case SimPlatformFSX:
        return L"Microsoft\\FSX\\fsx.cfg";
    case SimPlatformFSXSE:
        return L"Microsoft\\FSX-SE\\fsx_se.cfg";
    case SimPlatformPrepar3Dv2:
        return L"Lockheed Martin\\Prepar3D v2\\Prepar3D.cfg";
    default:
        return nullptr;
    }
}

void CheckTrust(const SupportFacts& facts, SupportFindings& findings)
{
    if (facts.loaderLists.empty())
        return;
    std::vector<std::wstring>& d = findings.details;
    if (!facts.trust.read) {
        d.push_back(FormatText(L"Trusted modules (%s): %s", {facts.trust.configPath, facts.trust.readError}));
        d.push_back(L"");
        return;
    }
    d.push_back(FormatText(L"Trusted modules (%s):", {facts.trust.configPath}));
    const std::vector<TrustedModule> trusted = ReadTrustedSection(facts.trust.configText);
    bool any = false;
    for (const LoaderListFacts& list : facts.loaderLists) {
        for (const LoaderEntryFacts& entry : list.entries) {
            if (!entry.exists)
                continue;
            any = true;
            const TrustedModule* answer = FindTrust(trusted, entry.resolvedPath);
            if (!answer) {
                d.push_back(FormatText(L"  %s: not asked yet", {entry.resolvedPath}));
                continue;
            }
            d.push_back(FormatText(L"  %s: %s", {entry.resolvedPath, TrustMeaning(answer->value)}));
            if (IsMistrusted(answer->value))
                findings.problems.push_back(FormatText(
                    L"The simulator was told never to load %s: delete its line in the [Trusted] section of %s and "
                    L"answer Yes when the simulator asks again.",
                    {entry.resolvedPath, facts.trust.configPath}));
        }
    }
    if (!any)
        d.push_back(L"  no module of the loader lists exists");
    d.push_back(L"");
}
