#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "probes/loaderlists/TextEndCounter.h"

// The most of one node that XmlLite is handed, in UTF-16 units of the file's text. Wine's reader keeps the node
// it is on whole in one buffer that it grows by reallocation, while its loops over comments and CDATA sections
// and its replacement of references (&amp;) still point into the buffer it had. Once that buffer is past the
// heap's large-block size (about 508 KB in the 32-bit build, 1 MB in the 64-bit one) its old copy is unmapped
// and the next step kills the program: measured with one comment of 196,608 characters in the 32-bit build and
// 400,000 in the 64-bit one, whatever the characters (a comment of spaces or of line breaks dies alike, so
// blanking a node does not help, only a shorter node does), and in the 32-bit build with a text or an attribute
// value of 350,000 characters with references in it. The buffer holds the node, at most as much again read
// before it, and a refill of 8 KB, so at these lengths it stays far below the large-block size. Text (and CDATA,
// which the entries' fields take as text) may be longer, so that a field keeps any Windows path whole (at most
// 32,767 characters); comments, processing instructions and tags, of which the reader takes nothing but element
// names, are cut sooner.
constexpr unsigned kLongestTextForXmlLite = 64 * 1024;
constexpr unsigned kLongestMarkupForXmlLite = 16 * 1024;

// Cuts every node of the text to kLongestTextForXmlLite or kLongestMarkupForXmlLite (see there) as the text goes
// to XmlLite: past the limit the rest of the node's inside is left out, up to the markup that ends it, which is
// kept (a cut comment still ends with "-->", a cut tag keeps the closing quote of a value it was cut in and its
// "/>" or ">"). A cut falls where the kept part stays well-formed: not inside a reference, nor in a tag outside a
// value except right after one, nor right after a comment's kept '-', nor between the halves of a surrogate pair.
// So XmlLite reads the same document with its longest nodes shortened, and whatever is wrong in a part cut away
// is not seen. The line breaks of a cut part go with it, so the places XmlLite gives are turned back into the
// file's with InFile, from an anchor set at the end of each cut node.
class LongNodeCutter {
public:
    // The piece of the text XmlLite is to read for the text's next piece.
    void Take(std::wstring_view piece, std::wstring& kept);

    // Where a place in the text XmlLite read lies in the file's text.
    TextPosition InFile(TextPosition read) const;

private:
    enum class Node { Text, Opening, Bang, BangDash, CdataOpening, Comment, ProcessingInstruction, Cdata, Tag };

    // The same place in the text XmlLite read and in the file's; from there the two go on alike until the next.
    struct Anchor {
        TextPosition read;
        TextPosition file;
    };

    void Step(wchar_t c, std::wstring& kept);
    void BeginTag();
    void TakeInTag(wchar_t c, std::wstring& kept);
    bool ContinuesReference(wchar_t c);
    bool KeepUnlessCut(wchar_t c, bool canCut, std::wstring& kept);
    void End(wchar_t c, const wchar_t* endMarkup, std::wstring& kept);
    void Begin(Node node);
    void PlaceAnchor(size_t pieceEnd, const std::wstring& kept);

    Node m_node = Node::Text;
    unsigned m_length = 0; // of the node so far, its markup included
    bool m_cutting = false;
    unsigned m_reference = 0; // characters since an '&' that no ';' has closed yet, 0 outside one
    unsigned m_endRun = 0;    // how many '-' (in a comment) or ']' (in a CDATA section) came just before
    unsigned m_matched = 0;   // of "CDATA[" after "<!["
    wchar_t m_previous = 0;   // in a comment, the last kept character; in a processing instruction, the last one
    wchar_t m_quote = 0;      // the quote of the tag's value being read, 0 outside one
    bool m_afterValue = false;
    bool m_slash = false;
    bool m_closeCutValue = false; // the cut began inside the value being read, whose closing quote is kept

    std::wstring_view m_piece;
    size_t m_at = 0;
    size_t m_pieceCounted = 0;
    size_t m_keptCounted = 0;
    TextEndCounter m_fileCounter;
    TextEndCounter m_keptCounter;
    std::vector<Anchor> m_anchors;
};
