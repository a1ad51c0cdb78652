#include "repairs/MistrustedLines.h"
#include "tests/Utf16Bytes.h"

#include <gtest/gtest.h>

#include <string>

// 8-bit and UTF-8 files: the lines removed, and every other byte as it was.
TEST(MistrustedLines, RemovesOnlyNeverAnswersOfTheTrustedSection)
{
    const struct {
        const char* name;
        std::string before;
        std::string after;
        size_t removed;
    } cases[] = {
        {"CR LF, one of each answer",
         "[Main]\r\nUser Objects=Airplane\r\n[Trusted]\r\nC:\\A\\a.dll.abc=1\r\nC:\\A\\b.dll.abc=-1\r\n"
         "C:\\A\\c.dll.abc=2\r\nC:\\A\\d.dll.abc=-2\r\n[Display]\r\nX.y=-1\r\n",
         "[Main]\r\nUser Objects=Airplane\r\n[Trusted]\r\nC:\\A\\a.dll.abc=1\r\nC:\\A\\c.dll.abc=2\r\n"
         "[Display]\r\nX.y=-1\r\n",
         2},
        {"LF and CR alone, blanks around the answer, header in any case",
         "[trusted]\nC:\\A\\b.dll.x = -1 \rC:\\A\\a.dll.x=1\n", "[trusted]\nC:\\A\\a.dll.x=1\n", 1},
        {"last line without a line end", "[TRUSTED]\r\nC:\\a.dll.x=1\r\nC:\\b.dll.x=-2",
         "[TRUSTED]\r\nC:\\a.dll.x=1\r\n", 1},
        {"comments and lines without a signature stay", "[Trusted]\r\n;C:\\b.dll.x=-1\r\nnodot=-1\r\n",
         "[Trusted]\r\n;C:\\b.dll.x=-1\r\nnodot=-1\r\n", 0},
        {"UTF-8 with its mark and a non-Latin path",
         "\xEF\xBB\xBF[Trusted]\r\nC:\\\xD0\xA1\xD0\xB8\xD0\xBC\\b.dll.x=-1\r\nC:\\\xE4\xB8\xAD\\a.dll.x=1\r\n",
         "\xEF\xBB\xBF[Trusted]\r\nC:\\\xE4\xB8\xAD\\a.dll.x=1\r\n", 1},
        {"Windows-1252 bytes and mixed line ends kept", "[Trusted]\r\nC:\\Pawe\xB3\\a.dll.x=1\nC:\\b.dll.x=-1\r\n\r\n",
         "[Trusted]\r\nC:\\Pawe\xB3\\a.dll.x=1\n\r\n", 1},
        {"no [Trusted] section", "[Main]\r\nC:\\b.dll.x=-1\r\n", "[Main]\r\nC:\\b.dll.x=-1\r\n", 0},
        {"empty file", "", "", 0},
    };
    for (const auto& c : cases) {
        const MistrustedLinesRemoval removal = RemoveMistrustedLines(c.before);
        EXPECT_EQ(removal.bytes, c.after) << c.name;
        EXPECT_EQ(removal.removed, c.removed) << c.name;
    }
}

TEST(MistrustedLines, Utf16InEitherOrder)
{
    const std::u16string before = u"[Trusted]\r\nC:\\\u4E2D\\b.dll.x=-1\r\nC:\\\u010Cesk\u00E9\\a.dll.x=1\r\n";
    const std::u16string after = u"[Trusted]\r\nC:\\\u010Cesk\u00E9\\a.dll.x=1\r\n";
    for (const bool bigEndian : {false, true}) {
        const MistrustedLinesRemoval removal = RemoveMistrustedLines(Utf16Bytes(before, bigEndian));
        EXPECT_EQ(removal.bytes, Utf16Bytes(after, bigEndian)) << bigEndian;
        EXPECT_EQ(removal.removed, 1u);
    }
    // A stray last byte is not a character: it stays.
    EXPECT_EQ(RemoveMistrustedLines(Utf16Bytes(before, false) + "x").bytes, Utf16Bytes(after, false) + "x");
}
