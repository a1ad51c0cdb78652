#include "triage/SentenceKinds.h"

#include <gtest/gtest.h>

#include "checks/common/ProblemSentences.h"
#include "core/TextFormat.h"
#include "triage/ReportLines.h"

namespace {
std::string Utf8(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text)
        AppendUtf8(static_cast<char32_t>(c), bytes);
    return bytes;
}

// The pattern with each %s as `text` and each %d as a number, as a check would compose it.
std::wstring Composed(const wchar_t* pattern, const std::wstring& text)
{
    std::wstring sentence;
    for (const wchar_t* c = pattern; *c; ++c) {
        if (*c == L'%' && c[1] == L's')
            sentence += text, ++c;
        else if (*c == L'%' && c[1] == L'd')
            sentence += L"12", ++c;
        else
            sentence += *c;
    }
    return sentence;
}

// Every sentence the checks can write is read back as its kind, whatever names it quotes: plain ones, and
// names that hold the words of other sentences.
TEST(SentenceKinds, EverySentenceOfTheChecksReadsAsItsKind)
{
    const SentenceKinds kinds;
    const std::wstring names[] = {
        L"C:\\FSX\\Modules\\a.dll",
        L"",
        L"x.dll, but that file does not exist: reinstall the add-on or remove its entry.",
        L"dll.xml is not well-formed: line 1, column 2: words",
        L"<script>\u00e9\u65e5",
    };
    for (const ProblemSentencePattern& sentence : ProblemSentencePatterns())
        for (const std::wstring& name : names) {
            const std::string text = Utf8(Composed(sentence.pattern, name));
            const std::optional<ProblemKind> kind = kinds.KindOf(text);
            ASSERT_TRUE(kind.has_value()) << text;
            EXPECT_EQ(ProblemKindId(*kind), std::string(ProblemKindId(sentence.kind))) << text;
        }
}

// The table is in the order of its enumeration, so that the checks' ProblemPattern finds each sentence's own.
TEST(SentenceKinds, TableFollowsItsEnumeration)
{
    size_t index = 0;
    for (const ProblemSentencePattern& sentence : ProblemSentencePatterns())
        EXPECT_EQ(static_cast<size_t>(sentence.sentence), index++);
}

// A sentence of no pattern, such as one a later version writes, has no kind; a pattern's words must all be there.
TEST(SentenceKinds, OtherSentencesHaveNoKind)
{
    const SentenceKinds kinds;
    for (const char* text : {"Something new is wrong: fix it.", "", "dll.xml lists C:\\a.dll twice",
                             "dll.xml is not well-formed: line x, column 3: words",
                             "dll.xml lists C:\\a.dll twice: remove one of the two entries. And more."})
        EXPECT_FALSE(kinds.KindOf(text).has_value()) << text;
}
} // namespace
