#include "checks/trust/TrustIndex.h"

#include "checks/common/CheckPaths.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"

namespace {
std::wstring_view Trimmed(std::wstring_view text)
{
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.remove_suffix(1);
    return text;
}

// Calls take(module path, answer) for each line of the [Trusted] section, in file order.
template <typename Take> void ForEachTrustedLine(std::wstring_view configText, Take take)
{
    bool inSection = false;
    while (!configText.empty()) {
        const size_t end = configText.find_first_of(L"\r\n");
        const std::wstring_view line = configText.substr(0, end);
        size_t next = end == std::wstring_view::npos ? configText.size() : end + 1;
        if (end != std::wstring_view::npos && configText[end] == L'\r' && next < configText.size() &&
            configText[next] == L'\n')
            ++next;
        configText.remove_prefix(next);
        const ConfigLine read = ReadConfigLine(line);
        if (read.kind == ConfigLine::Kind::Section)
            inSection = read.opensTrusted;
        else if (read.kind == ConfigLine::Kind::Answer && inSection)
            take(read.module, read.value);
    }
}
} // namespace

ConfigLine ReadConfigLine(std::wstring_view text)
{
    const std::wstring_view line = Trimmed(text);
    if (line.starts_with(L'['))
        return {ConfigLine::Kind::Section, FoldCase(line) == L"[TRUSTED]", {}, {}};
    const size_t equals = line.rfind(L'=');
    if (line.starts_with(L';') || equals == std::wstring_view::npos)
        return {};
    const std::wstring_view key = Trimmed(line.substr(0, equals));
    const size_t dot = key.rfind(L'.');
    if (dot == std::wstring_view::npos)
        return {};
    return {ConfigLine::Kind::Answer, false, key.substr(0, dot), Trimmed(line.substr(equals + 1))};
}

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
        TrustAnswer& answer =
            m_answers.try_emplace(FoldCase(module), TrustAnswer{std::wstring(value), 0}).first->second;
        ++answer.lines;
    });
}

const TrustAnswer* TrustIndex::Find(const std::wstring& foldedPath) const
{
    const auto found = m_answers.find(foldedPath);
    return found == m_answers.end() ? nullptr : &found->second;
}

std::wstring TrustLine(const std::wstring& path, const TrustAnswer* answer)
{
    if (!answer)
        return FormatText(L"  %s: not asked yet", {QuotedValue(path)});
    if (answer->lines == 1)
        return FormatText(L"  %s: %s", {QuotedValue(path), TrustMeaning(answer->value)});
    return FormatText(L"  %s: %s, the answer of the first of its %d lines (the simulator writes one for each "
                      L"version of a module; which it takes for this file is not known)",
                      {QuotedValue(path), TrustMeaning(answer->value), static_cast<long long>(answer->lines)});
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
