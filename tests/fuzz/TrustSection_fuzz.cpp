// The simulator's configuration file comes from the customer's roaming folder and may hold anything: a
// file of another version, a hand edit, a file cut off by a full disk. Whatever it holds, each answer
// read from its [Trusted] section is made of pieces of one line of it, and the index gives, for every
// module the section names, the first answer written for it and how many lines name it, whatever the case
// of its path.
//
// Input: little-endian UTF-16 code units, the configuration text.
#include "checks/common/CheckPaths.h"
#include "checks/trust/TrustIndex.h"

#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <map>

namespace {
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = Utf16UnitsOf(data, size);
    const std::vector<TrustedModule> trusted = ReadTrustedSection(text);
    const TrustIndex index(text);

    // No section without a section header; at most one answer a line.
    if (text.find(L'[') == std::wstring::npos)
        FUZZ_CHECK(trusted.empty());
    FUZZ_CHECK(trusted.size() <= static_cast<size_t>(std::count(text.begin(), text.end(), L'\n') +
                                                     std::count(text.begin(), text.end(), L'\r')) +
                                     1);

    std::map<std::wstring, TrustAnswer> firstAnswers;
    for (const TrustedModule& module : trusted) {
        // "<module path>.<signature>=<value>": the path is followed by a dot in the text, the value is
        // what follows the last equals sign, without the blanks around it.
        FUZZ_CHECK(module.modulePath.find_first_of(L"\r\n") == std::wstring::npos);
        FUZZ_CHECK(module.value.find_first_of(L"\r\n=") == std::wstring::npos);
        FUZZ_CHECK(text.find(module.modulePath + L'.') != std::wstring::npos);
        FUZZ_CHECK(text.find(module.value) != std::wstring::npos);
        FUZZ_CHECK(module.modulePath.empty() || !IsBlank(module.modulePath.front()));
        FUZZ_CHECK(module.value.empty() || (!IsBlank(module.value.front()) && !IsBlank(module.value.back())));
        FUZZ_CHECK(TrustMeaning(module.value).ends_with(L"(" + module.value + L")"));
        ++firstAnswers.try_emplace(FoldCase(module.modulePath), TrustAnswer{module.value, 0}).first->second.lines;
    }
    for (const auto& [foldedPath, answer] : firstAnswers) {
        const TrustAnswer* found = index.Find(foldedPath);
        FUZZ_CHECK(found != nullptr && found->value == answer.value && found->lines == answer.lines);
    }
    return 0;
}
