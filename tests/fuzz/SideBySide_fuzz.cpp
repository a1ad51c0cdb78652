// The names of the folders in %WINDIR%\WinSxS are whatever installers made of them, and the versions
// read from them decide whether SimConnect and the runtimes count as installed. Whatever the names, each
// version found is the version field of a folder of the assembly, each counts once, and a version text
// is read as its numbers, padded with zeros to four.
//
// Input: little-endian UTF-16 code units, lines split at LF: the first line is the assembly's prefix,
// each further line a folder name.
#include "checks/common/CheckPaths.h"
#include "checks/formats/SideBySide.h"

#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <set>

namespace {
bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// A version text is digits and dots ending in a digit; its numbers are those between the dots, an empty
// place counting as 0.
void CheckVersionNumbers(const std::wstring& text)
{
    const std::vector<unsigned long> numbers = VersionNumbers(text);
    const bool isVersion = !text.empty() && IsDigit(text.back()) &&
                           std::all_of(text.begin(), text.end(), [](wchar_t c) { return IsDigit(c) || c == L'.'; });
    FUZZ_CHECK(numbers.empty() != isVersion);
    FUZZ_CHECK(SameVersion(text, text) == isVersion);
    if (!isVersion)
        return;
    const size_t dots = static_cast<size_t>(std::count(text.begin(), text.end(), L'.'));
    FUZZ_CHECK(numbers.size() == std::max<size_t>(4, dots + 1));
    if (dots < 3)
        FUZZ_CHECK(VersionNumbers(text + L".0") == numbers);
    // Numbers of up to nine digits are read exactly.
    size_t place = 0, start = 0;
    for (size_t end = 0; end <= text.size(); ++end) {
        if (end < text.size() && text[end] != L'.')
            continue;
        if (end - start <= 9)
            FUZZ_CHECK(numbers[place] == (end == start ? 0 : std::stoul(text.substr(start, end - start))));
        ++place;
        start = end + 1;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = Utf16UnitsOf(data, size);
    std::vector<std::wstring> lines;
    for (size_t start = 0;;) {
        const size_t end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    const std::wstring prefix = lines.front();
    const std::vector<std::wstring> names(lines.begin() + 1, lines.end());

    const std::vector<std::wstring> versions = SideBySideVersions(names, prefix);
    FUZZ_CHECK(versions.size() <= names.size());
    std::set<std::vector<unsigned long>> seen;
    for (const std::wstring& version : versions) {
        FUZZ_CHECK(!VersionNumbers(version).empty());
        FUZZ_CHECK(seen.insert(VersionNumbers(version)).second);
        // The field after the token, in a folder whose name starts with the prefix in any case.
        FUZZ_CHECK(std::any_of(names.begin(), names.end(), [&](const std::wstring& name) {
            if (name.size() < prefix.size() || FoldCase(name.substr(0, prefix.size())) != FoldCase(prefix))
                return false;
            const size_t token = name.find(L'_', prefix.size());
            return token != std::wstring::npos && name.compare(token + 1, version.size(), version) == 0 &&
                   (token + 1 + version.size() == name.size() || name[token + 1 + version.size()] == L'_');
        }));
    }

    // Every field of every name, and each whole line, read as a version text.
    for (const std::wstring& line : lines) {
        CheckVersionNumbers(line);
        for (size_t start = 0; start <= line.size();) {
            const size_t end = std::min(line.find(L'_', start), line.size());
            CheckVersionNumbers(line.substr(start, end - start));
            start = end + 1;
        }
    }
    return 0;
}
