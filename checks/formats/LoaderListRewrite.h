#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "checks/formats/LenientLoaderList.h"

// A damaged loader list written anew, well-formed, from what the lenient reading recovered of it: offered only
// when that reading is certain, so that the new text holds everything the old one did.

// Lists longer than this many characters are not written anew: the rewrite of one needs a few times the memory of
// its text, and a 32-bit program can count on that much only for lists far larger than any real one.
inline constexpr size_t kLongestRewrittenList = size_t{16} << 20;
// The new text and what is kept to check it stay within this many times the memory of the text read; past it the
// rewrite stops and is refused (a list of nothing but start tags grows the most).
inline constexpr size_t kRewriteMemoryFactor = 4;

// One field of the new text: its element, whose it is, and where its text stands in the text it was read from.
struct RewrittenField {
    std::wstring element;
    size_t entry = 0; // counted from 1; 0 for the document's own fields
    size_t textBegin = 0;
    size_t textEnd = 0;
};

struct LoaderListRewrite {
    bool possible = false;
    std::wstring why;  // when it is not possible: a short lower-case clause
    std::wstring text; // when it is: the whole new text, ending with a line end
    size_t entries = 0;
    // When it is possible: every field of the new text in document order, each to hold exactly the text its span
    // of the old text holds (FieldSpanText).
    std::vector<RewrittenField> fields;
    // When the declaration was added or its encoding corrected: a short lower-case clause saying so.
    std::wstring declarationChange;
    LoaderListRecovery recovery;
};

// The text is the whole decoded file, without its byte-order mark; encoding names what the new text's bytes will
// be in ("UTF-8", "UTF-16" or "Windows-1252"). The new one keeps the XML declaration the file starts with, its
// encoding named as the bytes are (one is added to Windows-1252 text beyond ASCII, which XML would otherwise take
// for UTF-8), the root's attributes, the document's own fields (one of each exact repeat) and every entry with
// every field in order, their text as recovered; two spaces indent each level, and every line ends as the file's
// first line does (CR LF when it has no line end), a line end inside a field's text too.
LoaderListRewrite RewriteLoaderList(std::wstring_view text, std::wstring_view encoding);
