#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "checks/formats/LenientLoaderList.h"

// A damaged loader list written anew, well-formed, from what the lenient reading recovered of it: offered only
// when that reading is certain, so that the new text holds everything the old one did.
struct LoaderListRewrite {
    bool possible = false;
    std::wstring why;  // when it is not possible: a short lower-case clause
    std::wstring text; // when it is: the whole new text, ending with a line end
    size_t entries = 0;
    // When it is possible: each entry's known fields, as a reader of the new text must find them.
    std::vector<LoaderListAddon> addons;
    LoaderListRecovery recovery;
};

// The text is the whole decoded file, without its byte-order mark. The new one keeps the XML declaration the
// file starts with, the root's attributes, the document's own fields (one of each exact repeat) and every
// entry with every field in order, their text as recovered; two spaces indent each level, and every line
// ends as the file's first line does (CR LF when it has no line end).
LoaderListRewrite RewriteLoaderList(std::wstring_view text);
