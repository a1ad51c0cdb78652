#include "probes/loaderlists/LongNodeCutter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::wstring Repeated(std::wstring_view unit, size_t length)
{
    std::wstring text;
    while (text.size() < length)
        text += unit;
    text.resize(length);
    return text;
}

struct CutText {
    std::wstring kept;
    std::vector<std::pair<unsigned, unsigned>> markupInFile; // where each '<' kept stands in the file
};

// Feeds the text to one cutter in pieces that end at `ends`, then at the text's end.
CutText CutInPieces(std::wstring_view text, std::vector<size_t> ends)
{
    ends.push_back(text.size());
    LongNodeCutter cutter;
    CutText cut;
    std::wstring kept;
    size_t start = 0;
    for (const size_t end : ends) {
        cutter.Take(text.substr(start, end - start), kept);
        cut.kept += kept;
        start = end;
    }
    TextEndCounter counter;
    size_t counted = 0;
    for (size_t at = cut.kept.find(L'<'); at != std::wstring::npos; at = cut.kept.find(L'<', at + 1)) {
        counter.Take(std::wstring_view(cut.kept).substr(counted, at - counted));
        counted = at;
        const TextPosition inFile = cutter.InFile(counter.End());
        cut.markupInFile.emplace_back(inFile.line, inFile.column);
    }
    return cut;
}

} // namespace

// The pieces are the file's blocks as they decode, so they may end anywhere: right where a cut starts, or inside
// the markup that ends a cut node. What is kept, and where its markup is placed in the file, must be the same as
// for the text in one piece.
TEST(LongNodeCutter, CutsAlikeWhereverThePiecesEnd)
{
    const std::wstring before = L"<a>\r\n";
    const std::wstring after = L"\r\n<b/>\r\n</a>";
    // Each node reaches its limit where a piece ending just before would lose what the cutter must remember: the
    // kept '-' before it in the comment, the open reference in the value and in the text.
    const struct {
        const char* name;
        std::wstring node;
        unsigned longest;
    } cases[] = {
        {"a comment", L"<!--" + Repeated(L"\r\nx-", 20000) + L"-->", kLongestMarkupForXmlLite},
        {"a tag cut in a value with references",
         L"<c note=\"" + Repeated(L"&#x10FFFF;&amp;\r\n", 20000) + L"\" d='e'/>", kLongestMarkupForXmlLite},
        {"a processing instruction", L"<?p " + Repeated(L"?x\r\n", 20000) + L"?>", kLongestMarkupForXmlLite},
        {"text with references", Repeated(L"&#x10FFFF;\r\n", 70000), kLongestTextForXmlLite},
        {"a CDATA section", L"<![CDATA[" + Repeated(L"]]x\r\n", 70000) + L"]]>", kLongestTextForXmlLite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring text = before + c.node + after;
        const CutText whole = CutInPieces(text, {});
        ASSERT_LT(whole.kept.size(), text.size()); // the node was cut

        std::vector<std::vector<size_t>> splits;
        for (const size_t near : {before.size() + c.longest, before.size() + c.node.size()}) {
            for (size_t end = near - 6; end <= near + 6; ++end)
                splits.push_back({end});
        }
        splits.emplace_back();
        for (size_t end = 7; end < text.size(); end += 7)
            splits.back().push_back(end);

        for (const auto& ends : splits) {
            const CutText split = CutInPieces(text, ends);
            EXPECT_TRUE(split.kept == whole.kept) << "pieces ending at " << ends.front();
            EXPECT_EQ(split.markupInFile, whole.markupInFile) << "pieces ending at " << ends.front();
        }
    }
}
