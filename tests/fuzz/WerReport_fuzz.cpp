// Report.wer files are read from the customer's disk: written by Windows, but perhaps cut off by a
// crash of their own, padded, damaged or made by anything else. Whatever the bytes, every field is
// bounded and free of line ends, an exception code is one as WER writes it, the faulting module's path
// names the faulting module, the reading stops at kMaxWerReportBytes, and the same text reads the same in
// 8-bit and in UTF-16.
//
// Input: the Report.wer file.
#include "checks/common/CheckPaths.h"
#include "checks/formats/WerReport.h"

#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {
bool SameFacts(const WerReportFacts& a, const WerReportFacts& b)
{
    return a.looksLikeReport == b.looksLikeReport && a.eventType == b.eventType && a.hang == b.hang &&
           a.eventTimeKnown == b.eventTimeKnown && a.eventTime == b.eventTime &&
           a.applicationName == b.applicationName && a.applicationVersion == b.applicationVersion &&
           a.faultModuleName == b.faultModuleName && a.faultModuleVersion == b.faultModuleVersion &&
           a.exceptionCode == b.exceptionCode && a.exceptionOffset == b.exceptionOffset &&
           a.faultModulePath == b.faultModulePath && a.appPath == b.appPath && a.nsAppName == b.nsAppName &&
           a.targetAppName == b.targetAppName;
}

std::array<const std::wstring*, 11> TextFields(const WerReportFacts& facts)
{
    return {&facts.eventType,       &facts.applicationName,    &facts.applicationVersion,
            &facts.faultModuleName, &facts.faultModuleVersion, &facts.exceptionCode,
            &facts.exceptionOffset, &facts.faultModulePath,    &facts.appPath,
            &facts.nsAppName,       &facts.targetAppName};
}

std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Text of ASCII characters other than NUL is read as 8-bit text whatever its pattern.
bool IsPlainAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7F; });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const WerReportFacts facts = ParseWerReport(data, size);

    for (const std::wstring* field : TextFields(facts)) {
        FUZZ_CHECK(field->size() <= kMaxWerValueChars);
        FUZZ_CHECK(field->find_first_of(std::wstring_view(L"\0\r\n", 3)) == std::wstring::npos);
    }
    FUZZ_CHECK(!facts.eventTimeKnown || facts.eventTime != 0);
    FUZZ_CHECK(facts.eventTimeKnown || facts.eventTime == 0);
    FUZZ_CHECK(facts.exceptionCode.empty() ||
               (facts.exceptionCode.size() == 8 &&
                facts.exceptionCode.find_first_not_of(L"0123456789abcdefABCDEF") == std::wstring::npos));
    FUZZ_CHECK(facts.faultModulePath.empty() ||
               FoldCase(FileNameOf(facts.faultModulePath)) == FoldCase(facts.faultModuleName));

    // Past the limit nothing counts: any longer input reads as one cut just past it.
    if (size > kMaxWerReportBytes + 1)
        FUZZ_CHECK(SameFacts(facts, ParseWerReport(data, kMaxWerReportBytes + 1)));

    // Plain ASCII keeps its values as they were written, and reads the same as UTF-16LE.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (IsPlainAscii(text) && size * 2 + 2 <= kMaxWerReportBytes) {
        for (const std::wstring* field : TextFields(facts)) {
            const std::string narrow(field->begin(), field->end());
            FUZZ_CHECK(text.find(narrow) != std::string_view::npos);
        }
        std::string wide = "\xFF\xFE";
        for (char c : text) {
            wide += c;
            wide += '\0';
        }
        FUZZ_CHECK(SameFacts(facts, ParseWerReport(reinterpret_cast<const uint8_t*>(wide.data()), wide.size())));
    }
    return 0;
}
