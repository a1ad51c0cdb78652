#include "checks/trust/TrustIndex.h"

#include "checks/common/CheckPaths.h"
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

// Calls take(module path, answer) for each line of the [Trusted] section, in file order.
template <typename Take> void ForEachTrustedLine(std::wstring_view configText, Take take)
{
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
        take(key.substr(0, dot), Trimmed(line.substr(equals + 1)));
    }
}
} // namespace

std::vector<TrustedModule> ReadTrustedSection(std::wstring_view configText)
{
    std::vector<TrustedModule> trusted;
    ForEachTrustedLine(configText, [&](std::wstring_view module, std::wstring_view value) {
        trusted.push_back({std::wstring(module), std::wstring(value)});
    });
    return trusted;
}

TrustIndex::TrustIndex(std::wstring_view configText)
{
    ForEachTrustedLine(configText, [&](std::wstring_view module, std::wstring_view value) {
        m_answers.try_emplace(FoldCase(module), value);
    });
}

const std::wstring* TrustIndex::Find(const std::wstring& foldedPath) const
{
    const auto found = m_answers.find(foldedPath);
    return found == m_answers.end() ? nullptr : &found->second;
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

