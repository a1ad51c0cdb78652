#include "checks/formats/SideBySide.h"

#include "checks/common/CheckPaths.h"

#include <set>

std::vector<unsigned long> VersionNumbers(const std::wstring& text)
{
    std::vector<unsigned long> numbers;
    unsigned long number = 0;
    bool digits = false;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            number = number * 10 + static_cast<unsigned long>(c - L'0');
            digits = true;
        } else if (c == L'.') {
            numbers.push_back(number);
            number = 0;
            digits = false;
        } else {
            return {};
        }
    }
    if (!digits)
        return {};
    numbers.push_back(number);
    while (numbers.size() < 4)
        numbers.push_back(0);
    return numbers;
}

std::vector<std::wstring> SideBySideVersions(const std::vector<std::wstring>& folderNames, const std::wstring& prefix)
{
    std::vector<std::wstring> versions;
    // Each version's numbers once, so that a folder of thousands of assemblies is listed in one pass.
    std::set<std::vector<unsigned long>> seen;
    const std::wstring foldedPrefix = FoldCase(prefix);
    for (const std::wstring& name : folderNames) {
        if (FoldCase(std::wstring_view(name).substr(0, foldedPrefix.size())) != foldedPrefix)
            continue;
        // After the prefix: token, version, language, hash.
        const size_t tokenEnd = name.find(L'_', foldedPrefix.size());
        if (tokenEnd == std::wstring::npos)
            continue;
        const size_t versionEnd = name.find(L'_', tokenEnd + 1);
        const std::wstring version = name.substr(
            tokenEnd + 1, versionEnd == std::wstring::npos ? std::wstring::npos : versionEnd - tokenEnd - 1);
        std::vector<unsigned long> numbers = VersionNumbers(version);
        if (!numbers.empty() && seen.insert(std::move(numbers)).second)
            versions.push_back(version);
    }
    return versions;
}

bool SameVersion(const std::wstring& a, const std::wstring& b)
{
    const std::vector<unsigned long> x = VersionNumbers(a);
    return !x.empty() && x == VersionNumbers(b);
}
