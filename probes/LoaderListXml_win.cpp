#include "probes/LoaderListXml_win.h"

#include <windows.h>
#include <xmllite.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "core/TextFormat.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/SystemProbes.h"

namespace {

// Declared by mingw-w64's xmllite.h, but no library of it defines it.
const IID kXmlReaderInterface = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

// The loader list's bytes, block by block from the start, as often as a pass over them needs. Never more
// bytes than the file had when it was opened, so a file that grows meanwhile cannot make a read run on.
class LoaderListFile {
public:
    // On failure, readError says why.
    bool Open(const std::wstring& path, std::wstring& readError)
    {
        m_file.Reset(CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!m_file) {
            readError = FormatErrorText(GetLastError());
            return false;
        }
        LARGE_INTEGER size = {};
        if (!GetFileSizeEx(m_file.Get(), &size)) {
            readError = FormatErrorText(GetLastError());
            return false;
        }
        if (static_cast<uint64_t>(size.QuadPart) > kLargestLoaderListBytes) {
            readError = L"The file is larger than 64 MB, too large for a loader list.";
            return false;
        }
        m_size = static_cast<UINT64>(size.QuadPart);
        m_left = m_size;
        return true;
    }

    UINT64 Size() const { return m_size; }
    // The first read error, ERROR_SUCCESS while there was none.
    DWORD Error() const { return m_error; }
    bool AtEnd() const { return m_left == 0; }

    // Back to the first byte.
    bool Rewind()
    {
        LARGE_INTEGER start = {};
        if (!SetFilePointerEx(m_file.Get(), start, nullptr, FILE_BEGIN)) {
            Failed(GetLastError());
            return false;
        }
        m_left = m_size;
        return true;
    }

    // Appends the next block, short only at the end.
    bool ReadBlock(std::string& bytes)
    {
        if (m_error != ERROR_SUCCESS)
            return false;
        const size_t wanted = static_cast<size_t>(std::min<UINT64>(kLoaderListBlockSize, m_left));
        const size_t start = bytes.size();
        bytes.resize(start + wanted);
        size_t filled = 0;
        while (filled < wanted) {
            DWORD read = 0;
            if (!ReadFile(m_file.Get(), bytes.data() + start + filled, static_cast<DWORD>(wanted - filled), &read,
                          nullptr)) {
                bytes.resize(start + filled);
                Failed(GetLastError());
                return false;
            }
            if (read == 0) {
                m_left = filled; // shorter than it was a moment ago
                break;
            }
            filled += read;
        }
        bytes.resize(start + filled);
        m_left -= filled;
        return true;
    }

private:
    void Failed(DWORD error) { m_error = error == ERROR_SUCCESS ? ERROR_READ_FAULT : error; }

    UniqueFile m_file;
    UINT64 m_size = 0;
    UINT64 m_left = 0;
    DWORD m_error = ERROR_SUCCESS;
};

enum class TextEncoding { Windows1252, Utf8, Utf16LittleEndian, Utf16BigEndian };

// How the file's bytes become the text XmlLite reads.
struct TextLayout {
    TextEncoding encoding = TextEncoding::Windows1252;
    size_t byteOrderMark = 0; // bytes skipped at the start
    // The declaration's encoding pseudo-attribute, blanked with spaces so that XmlLite takes the text as it
    // is; counted in UTF-16 units of the text, and empty when there is none.
    UINT64 blankBegin = 0;
    UINT64 blankEnd = 0;
};

TextLayout LayoutOf(const std::string& start)
{
    auto startsWith = [&](const char* prefix, size_t length) {
        return start.size() >= length && start.compare(0, length, prefix, length) == 0;
    };
    if (startsWith("\xEF\xBB\xBF", 3))
        return {TextEncoding::Utf8, 3};
    if (startsWith("\xFF\xFE", 2))
        return {TextEncoding::Utf16LittleEndian, 2};
    if (startsWith("\xFE\xFF", 2))
        return {TextEncoding::Utf16BigEndian, 2};
    if (startsWith("<\0?\0", 4))
        return {TextEncoding::Utf16LittleEndian, 0};
    if (startsWith("\0<\0?", 4))
        return {TextEncoding::Utf16BigEndian, 0};
    return {};
}

// At most one UTF-16 unit comes of each byte, in both code pages the lists use.
void DecodeCodePage(UINT codePage, const char* bytes, size_t count, std::wstring& text)
{
    text.resize(count);
    if (count != 0)
        text.resize(static_cast<size_t>(
            MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(count), text.data(), static_cast<int>(count))));
}

void DecodeUtf16(const char* bytes, size_t count, bool bigEndian, std::wstring& text)
{
    text.resize(count / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    // A half character at the end shows as a replacement character rather than vanishing.
    if (count % 2)
        text += L'\xFFFD';
}

// The file's text, piece by piece from its start, each piece one block's worth, decoded as the layout says.
// A character whose bytes straddle two blocks is decoded whole with the later piece, so the pieces join to
// the text the whole file decodes to.
class TextDecoder {
public:
    TextDecoder(LoaderListFile& file, const TextLayout& layout) : m_file(file), m_layout(layout)
    {
        m_ended = !m_file.Rewind();
    }

    // The next piece, possibly empty; false once the text has ended or the file failed (its Error()).
    bool Next(std::wstring& piece)
    {
        piece.clear();
        if (m_ended)
            return false;
        if (!m_file.ReadBlock(m_bytes)) {
            m_ended = true;
            return false;
        }
        if (m_atStart) {
            m_bytes.erase(0, std::min(m_layout.byteOrderMark, m_bytes.size()));
            m_atStart = false;
        }
        m_ended = m_file.AtEnd();
        const size_t count = m_ended ? m_bytes.size() : WholeCharacterBytes();
        switch (m_layout.encoding) {
        case TextEncoding::Windows1252:
            DecodeCodePage(1252, m_bytes.data(), count, piece);
            break;
        case TextEncoding::Utf8:
            DecodeCodePage(CP_UTF8, m_bytes.data(), count, piece);
            break;
        case TextEncoding::Utf16LittleEndian:
        case TextEncoding::Utf16BigEndian:
            DecodeUtf16(m_bytes.data(), count, m_layout.encoding == TextEncoding::Utf16BigEndian, piece);
            break;
        }
        m_bytes.erase(0, count);

        const UINT64 blankBegin = std::max(m_layout.blankBegin, m_decoded);
        const UINT64 blankEnd = std::min(m_layout.blankEnd, m_decoded + piece.size());
        if (blankBegin < blankEnd)
            std::fill(piece.begin() + static_cast<ptrdiff_t>(blankBegin - m_decoded),
                      piece.begin() + static_cast<ptrdiff_t>(blankEnd - m_decoded), L' ');
        m_decoded += piece.size();
        return true;
    }

private:
    // How many of the bytes held end on a character boundary: a UTF-8 sequence still missing bytes, or the
    // first byte of a UTF-16 unit, waits for the next block. A UTF-8 decoder starts afresh at every byte
    // that does not continue a sequence, so cutting just before one changes nothing of the text.
    size_t WholeCharacterBytes() const
    {
        const size_t size = m_bytes.size();
        if (m_layout.encoding == TextEncoding::Utf16LittleEndian || m_layout.encoding == TextEncoding::Utf16BigEndian)
            return size - size % 2;
        if (m_layout.encoding != TextEncoding::Utf8)
            return size;
        for (size_t back = 1; back <= 4 && back <= size; ++back) {
            const auto byte = static_cast<unsigned char>(m_bytes[size - back]);
            if ((byte & 0xC0) == 0x80)
                continue;
            const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? size - back : size;
        }
        return size;
    }

    LoaderListFile& m_file;
    TextLayout m_layout;
    std::string m_bytes; // the block being decoded, after what the last one left over
    UINT64 m_decoded = 0;
    bool m_atStart = true;
    bool m_ended = false;
};

bool IsXmlSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Finds the XML declaration's encoding="..." pseudo-attribute as the text arrives, from the 'e' to the
// closing quote. Only a well-formed declaration at the very start counts: "<?xml", a space, then
// name="value" pairs (letters, either quote, no '>' inside a value); anything else is left for the
// reader to judge.
class EncodingDeclarationScanner {
public:
    // Takes the text's next piece; true once the answer is known.
    bool Take(std::wstring_view piece)
    {
        for (const wchar_t c : piece) {
            if (Decided())
                break;
            Step(c);
            ++m_at;
        }
        return Decided();
    }

    // Whether it was found; a text that ends before the answer is known has none.
    bool Found() const { return m_state == State::Found; }
    UINT64 Begin() const { return m_nameBegin; }
    UINT64 End() const { return m_end; }
    bool NamesUtf8() const
    {
        return CompareStringOrdinal(m_value.c_str(), -1, L"utf-8", -1, TRUE) == CSTR_EQUAL ||
               CompareStringOrdinal(m_value.c_str(), -1, L"utf8", -1, TRUE) == CSTR_EQUAL;
    }

private:
    enum class State { Start, BeforeName, Name, AfterName, BeforeValue, Value, Found, Absent };

    bool Decided() const { return m_state == State::Found || m_state == State::Absent; }

    void Step(wchar_t c)
    {
        switch (m_state) {
        case State::Start:
            if (m_at < 5)
                m_state = c == L"<?xml"[m_at] ? State::Start : State::Absent;
            else
                m_state = IsXmlSpace(c) ? State::BeforeName : State::Absent;
            break;
        case State::BeforeName:
            if (IsAsciiLetter(c)) {
                m_state = State::Name;
                m_nameBegin = m_at;
                m_name.assign(1, c);
            } else if (!IsXmlSpace(c)) {
                m_state = State::Absent;
            }
            break;
        case State::Name:
            if (IsAsciiLetter(c)) {
                if (m_name.size() < kNameKept)
                    m_name += c;
            } else if (IsXmlSpace(c)) {
                m_state = State::AfterName;
            } else {
                m_state = c == L'=' ? State::BeforeValue : State::Absent;
            }
            break;
        case State::AfterName:
            if (c == L'=')
                m_state = State::BeforeValue;
            else if (!IsXmlSpace(c))
                m_state = State::Absent;
            break;
        case State::BeforeValue:
            if (c == L'"' || c == L'\'') {
                m_state = State::Value;
                m_quote = c;
                m_value.clear();
            } else if (!IsXmlSpace(c)) {
                m_state = State::Absent;
            }
            break;
        case State::Value:
            if (c == m_quote) {
                m_state = m_name == L"encoding" ? State::Found : State::BeforeName;
                m_end = m_at + 1;
            } else if (c == L'>') {
                m_state = State::Absent;
            } else if (m_value.size() < kValueKept) {
                m_value += c;
            }
            break;
        case State::Found:
        case State::Absent:
            break;
        }
    }

    // One letter more than "encoding", one character more than "utf-8": enough to tell them from longer ones.
    static constexpr size_t kNameKept = 9;
    static constexpr size_t kValueKept = 6;

    State m_state = State::Start;
    UINT64 m_at = 0; // of the character being taken
    UINT64 m_nameBegin = 0;
    UINT64 m_end = 0;
    std::wstring m_name;
    std::wstring m_value;
    wchar_t m_quote = 0;
};

// One pass over the text as the layout decodes it, to its encoding declaration; false on a read error.
bool ScanEncodingDeclaration(LoaderListFile& file, const TextLayout& layout, EncodingDeclarationScanner& scanner)
{
    TextDecoder decoder(file, layout);
    std::wstring piece;
    while (decoder.Next(piece) && !scanner.Take(piece)) {
    }
    return file.Error() == ERROR_SUCCESS;
}

// How the file is to be decoded: its byte-order mark or first characters say, else its declaration; false on
// a read error. The declaration is ASCII in both candidates, so the Windows-1252 reading is enough to find
// a declared UTF-8; where it stands in the text is then found in the UTF-8 reading.
bool FindTextLayout(LoaderListFile& file, TextLayout& layout)
{
    std::string start;
    if (!file.Rewind() || !file.ReadBlock(start))
        return false;
    layout = LayoutOf(start);
    EncodingDeclarationScanner declaration;
    if (!ScanEncodingDeclaration(file, layout, declaration))
        return false;
    if (layout.encoding == TextEncoding::Windows1252 && declaration.Found() && declaration.NamesUtf8()) {
        layout.encoding = TextEncoding::Utf8;
        declaration = EncodingDeclarationScanner();
        if (!ScanEncodingDeclaration(file, layout, declaration))
            return false;
    }
    if (declaration.Found()) {
        layout.blankBegin = declaration.Begin();
        layout.blankEnd = declaration.End();
    }
    return true;
}

// XML never allows a NUL, and Wine's reader would stop there as if at the end: the text ends at the first.
bool CutAtNul(std::wstring& piece)
{
    const size_t at = piece.find(L'\0');
    if (at == std::wstring::npos)
        return false;
    piece.resize(at);
    return true;
}

// Where the text ends, counted as XmlLite counts: lines from 1, each CR LF, CR or LF one line break,
// columns from 1 in UTF-16 units.
struct TextPosition {
    unsigned line = 1;
    unsigned column = 1;
};

class TextEndCounter {
public:
    void Take(std::wstring_view piece)
    {
        for (const wchar_t c : piece) {
            // A CR breaks the line unless an LF follows, which breaks it instead; the LF may be in the next piece.
            if (m_afterCarriageReturn && c != L'\n')
                NewLine();
            m_afterCarriageReturn = c == L'\r';
            if (c == L'\n')
                NewLine();
            else if (c != L'\r')
                ++m_at.column;
        }
    }

    TextPosition End() const
    {
        TextPosition end = m_at;
        if (m_afterCarriageReturn) {
            ++end.line;
            end.column = 1;
        }
        return end;
    }

private:
    void NewLine()
    {
        ++m_at.line;
        m_at.column = 1;
    }

    TextPosition m_at;
    bool m_afterCarriageReturn = false;
};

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

// No reference that XmlLite takes (&amp;, &#x10FFFF;) is longer than this: a longer run after an '&' is none,
// and may be cut.
constexpr unsigned kLongestReference = 32;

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
    void Take(std::wstring_view piece, std::wstring& kept)
    {
        kept.clear();
        m_piece = piece;
        m_pieceCounted = 0;
        m_keptCounted = 0;
        for (m_at = 0; m_at < piece.size(); ++m_at)
            Step(piece[m_at], kept);
        m_fileCounter.Take(piece.substr(m_pieceCounted));
        m_keptCounter.Take(std::wstring_view(kept).substr(m_keptCounted));
    }

    // Where a place in the text XmlLite read lies in the file's text.
    TextPosition InFile(TextPosition read) const
    {
        const auto after = std::upper_bound(
            m_anchors.begin(), m_anchors.end(), read, [](const TextPosition& place, const Anchor& anchor) {
                return place.line < anchor.read.line ||
                       (place.line == anchor.read.line && place.column < anchor.read.column);
            });
        if (after == m_anchors.begin())
            return read;
        const Anchor& anchor = *(after - 1);
        if (read.line == anchor.read.line)
            return {anchor.file.line, anchor.file.column + (read.column - anchor.read.column)};
        return {anchor.file.line + (read.line - anchor.read.line), read.column};
    }

private:
    enum class Node { Text, Opening, Bang, BangDash, CdataOpening, Comment, ProcessingInstruction, Cdata, Tag };

    // The same place in the text XmlLite read and in the file's; from there the two go on alike until the next.
    struct Anchor {
        TextPosition read;
        TextPosition file;
    };

    void Step(wchar_t c, std::wstring& kept)
    {
        ++m_length;
        switch (m_node) {
        case Node::Text:
            if (c == L'<') {
                if (m_cutting)
                    PlaceAnchor(m_at, kept);
                Begin(Node::Opening);
                m_length = 1;
                kept += c;
            } else {
                const bool inReference = ContinuesReference(c);
                KeepUnlessCut(c, !inReference, kept);
            }
            break;
        case Node::Opening:
            if (c == L'!') {
                m_node = Node::Bang;
            } else if (c == L'?') {
                m_node = Node::ProcessingInstruction;
                m_previous = 0;
            } else {
                BeginTag();
                TakeInTag(c, kept);
                break;
            }
            kept += c;
            break;
        case Node::Bang:
        case Node::BangDash:
        case Node::CdataOpening:
            if (m_node == Node::Bang && c == L'-') {
                m_node = Node::BangDash;
            } else if (m_node == Node::BangDash && c == L'-') {
                m_node = Node::Comment;
                m_endRun = 0;
                m_previous = 0;
            } else if (m_node == Node::Bang && c == L'[') {
                m_node = Node::CdataOpening;
                m_matched = 0;
            } else if (m_node == Node::CdataOpening && c == L"CDATA["[m_matched]) {
                if (++m_matched == 6) {
                    m_node = Node::Cdata;
                    m_endRun = 0;
                }
            } else {
                BeginTag(); // <!DOCTYPE and the like, which the reader refuses anyway
                TakeInTag(c, kept);
                break;
            }
            kept += c;
            break;
        case Node::Comment:
            // A cut never falls right after a kept '-', which would make "--" with the "-->" that ends the cut.
            if (c == L'>' && m_endRun >= 2) {
                End(c, L"-->", kept);
            } else {
                m_endRun = c == L'-' ? m_endRun + 1 : 0;
                if (KeepUnlessCut(c, m_previous != L'-', kept))
                    m_previous = c;
            }
            break;
        case Node::ProcessingInstruction:
            if (c == L'>' && m_previous == L'?') {
                End(c, L"?>", kept);
            } else {
                m_previous = c;
                KeepUnlessCut(c, true, kept);
            }
            break;
        case Node::Cdata:
            if (c == L'>' && m_endRun >= 2) {
                End(c, L"]]>", kept);
            } else {
                m_endRun = c == L']' ? m_endRun + 1 : 0;
                KeepUnlessCut(c, true, kept);
            }
            break;
        case Node::Tag:
            TakeInTag(c, kept);
            break;
        }
    }

    void BeginTag()
    {
        m_node = Node::Tag;
        m_quote = 0;
        m_afterValue = false;
        m_slash = false;
        m_closeCutValue = false;
    }

    // A tag, from its name on: names, '=', spaces and quoted values, to the '>' outside a value.
    void TakeInTag(wchar_t c, std::wstring& kept)
    {
        if (m_quote != 0) {
            if (c == m_quote) {
                m_quote = 0;
                m_afterValue = true;
                if (!m_cutting || m_closeCutValue)
                    kept += c;
                m_closeCutValue = false;
            } else {
                const bool inReference = ContinuesReference(c);
                KeepUnlessCut(c, !inReference, kept);
            }
            return;
        }
        const bool afterValue = std::exchange(m_afterValue, false);
        const bool afterSlash = std::exchange(m_slash, c == L'/');
        if (c == L'>') {
            End(c, afterSlash ? L"/>" : L">", kept);
            return;
        }
        KeepUnlessCut(c, afterValue && c != L'/', kept);
        if (c == L'"' || c == L'\'') {
            m_quote = c;
            m_reference = 0;
        }
    }

    // Follows a reference (&amp; &#38;) through a text or a value: whether c continues one begun before it.
    bool ContinuesReference(wchar_t c)
    {
        const bool inside = m_reference != 0 && m_reference < kLongestReference;
        if (c == L'&')
            m_reference = 1;
        else if (m_reference != 0)
            m_reference = c == L';' ? 0 : m_reference + 1;
        return inside;
    }

    // Keeps c unless the node is cut from here on: once it is longer than the limit, the cut starts at the first
    // character where canCut says the kept part stays whole. True when c was kept.
    bool KeepUnlessCut(wchar_t c, bool canCut, std::wstring& kept)
    {
        const unsigned longest =
            m_node == Node::Text || m_node == Node::Cdata ? kLongestTextForXmlLite : kLongestMarkupForXmlLite;
        if (!m_cutting && m_length > longest && canCut && !(c >= 0xDC00 && c <= 0xDFFF)) {
            m_cutting = true;
            m_closeCutValue = m_node == Node::Tag && m_quote != 0;
        }
        if (!m_cutting)
            kept += c;
        return !m_cutting;
    }

    // The node ends with c: a cut one with its whole end markup, and the anchor after it.
    void End(wchar_t c, const wchar_t* endMarkup, std::wstring& kept)
    {
        if (m_cutting) {
            kept += endMarkup;
            PlaceAnchor(m_at + 1, kept);
        } else {
            kept += c;
        }
        Begin(Node::Text);
    }

    void Begin(Node node)
    {
        m_node = node;
        m_length = 0;
        m_cutting = false;
        m_reference = 0;
    }

    // Both texts are counted up to here: the piece's first `pieceEnd` characters and all that is kept so far.
    void PlaceAnchor(size_t pieceEnd, const std::wstring& kept)
    {
        m_fileCounter.Take(m_piece.substr(m_pieceCounted, pieceEnd - m_pieceCounted));
        m_pieceCounted = pieceEnd;
        m_keptCounter.Take(std::wstring_view(kept).substr(m_keptCounted));
        m_keptCounted = kept.size();
        m_anchors.push_back({m_keptCounter.End(), m_fileCounter.End()});
    }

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

// Whether the text, up to a NUL, has an element's start; Wine's reader ends the program (a failed assertion)
// when its input stops before any element. The search stops at the first, near the start of any real list;
// a text with none is read to its end, and then cutAtNul and end say how and where it ended.
bool FindElementStart(LoaderListFile& file, const TextLayout& layout, bool& cutAtNul, TextPosition& end)
{
    TextDecoder decoder(file, layout);
    TextEndCounter counter;
    std::wstring piece;
    bool afterOpening = false; // the last character was '<'
    cutAtNul = false;
    while (!cutAtNul && decoder.Next(piece)) {
        cutAtNul = CutAtNul(piece);
        for (const wchar_t c : piece) {
            if (afterOpening && c != L'?' && c != L'!' && c != L'/' && !IsXmlSpace(c))
                return true;
            afterOpening = c == L'<';
        }
        counter.Take(piece);
    }
    end = counter.End();
    return false;
}

// A fault inside XmlLite (a system component, and one with known faults on some systems) must not end the
// program and take the report with it. Each step of the read runs in a guard: a vectored exception handler
// that, for a hardware fault raised on this thread while it is inside XmlLite, resumes the thread at a point
// saved before the step, so that the step answers "faulted" and the reader is abandoned, leaked rather than
// called again. In the program rather than in a child process because the entries go to a receiver as they
// are read, which may end the read, and a process for each list would cost a program start, on Windows as under
// Wine; and with a jump from a handler's resumed context rather than from inside the handler, which would leave
// the system's dispatch of the exception half done.
// A fault in XmlLite's heap calls could leave the heap locked or broken, which no guard in the process mends;
// a fault in our own code while XmlLite has called it (the input stream) is not caught and ends the program
// as any fault of ours does.
struct FaultGuard {
    void* resumePoint[5] = {};     // __builtin_setjmp's buffer
    void* exceptionList = nullptr; // 32-bit: the chain of exception frames when the guard was set
    volatile bool inside = false;
    volatile DWORD exceptionCode = 0;
};

// Called inside the guard before each step; tests set it to stand for a fault of XmlLite's own.
void (*g_faultInsideXmlLite)() = nullptr;

bool IsHardwareFault(DWORD code)
{
    return code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_ILLEGAL_INSTRUCTION ||
           code == EXCEPTION_PRIV_INSTRUCTION || code == EXCEPTION_IN_PAGE_ERROR ||
           code == EXCEPTION_INT_DIVIDE_BY_ZERO || code == EXCEPTION_DATATYPE_MISALIGNMENT;
}

// The thread's guard, in a TLS slot: a handler must not allocate, which C++ thread_local may do on first use.
DWORD g_faultGuardSlot = TLS_OUT_OF_INDEXES;

FaultGuard* CurrentFaultGuard()
{
    const DWORD lastError = GetLastError(); // TlsGetValue clears it, and the faulting code may need it
    auto* const guard = static_cast<FaultGuard*>(TlsGetValue(g_faultGuardSlot));
    SetLastError(lastError);
    return guard;
}

#if defined(__i386__)
// The head of the 32-bit thread's chain of exception frames, at fs:0 (read here rather than through
// NtCurrentTeb, whose inline read of a fixed address GCC takes for an out-of-bounds one).
void* ExceptionFramesHead()
{
    void* head = nullptr;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void SetExceptionFramesHead(void* head)
{
    asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory");
}
#endif

// Where a faulted thread resumes, on its own stack below the faulting frame: the dispatcher has returned from
// the handler by then, so nothing of it is left half done, and the jump goes back to the guarded call.
[[noreturn]] void LeaveFaultedStep()
{
    FaultGuard* const guard = CurrentFaultGuard();
#if defined(__i386__)
    SetExceptionFramesHead(guard->exceptionList);
#endif
    __builtin_longjmp(guard->resumePoint, 1);
}

LONG CALLBACK OnFaultInsideXmlLite(EXCEPTION_POINTERS* exception)
{
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (!IsHardwareFault(code))
        return EXCEPTION_CONTINUE_SEARCH;
    FaultGuard* const guard = CurrentFaultGuard();
    if (!guard || !guard->inside)
        return EXCEPTION_CONTINUE_SEARCH;
    guard->inside = false;
    guard->exceptionCode = code;
    // Well below the faulting frame, aligned as at a function's entry, with the direction flag clear as the
    // calling convention wants it.
    CONTEXT* const context = exception->ContextRecord;
    constexpr uintptr_t kBelowFault = 512;
    context->EFlags &= ~0x400u;
#if defined(__x86_64__)
    context->Rsp = ((context->Rsp - kBelowFault) & ~uintptr_t{15}) - 8;
    context->Rip = reinterpret_cast<DWORD64>(&LeaveFaultedStep);
#else
    context->Esp = ((context->Esp - kBelowFault) & ~uintptr_t{15}) - 4;
    context->Eip = reinterpret_cast<DWORD>(&LeaveFaultedStep);
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The handler and the slot, made once and kept for the process's life.
bool FaultGuardReady()
{
    static const bool ready = [] {
        g_faultGuardSlot = TlsAlloc();
        return g_faultGuardSlot != TLS_OUT_OF_INDEXES && AddVectoredExceptionHandler(1, OnFaultInsideXmlLite);
    }();
    return ready;
}

// Runs step(context) inside the guard; false when it faulted, with the exception's code.
__attribute__((noinline)) bool RunGuarded(void (*step)(void*), void* context, DWORD& exceptionCode)
{
    if (!FaultGuardReady()) {
        step(context);
        return true;
    }
    FaultGuard guard;
    auto* const outer = static_cast<FaultGuard*>(TlsGetValue(g_faultGuardSlot));
#if defined(__i386__)
    guard.exceptionList = ExceptionFramesHead();
#endif
    TlsSetValue(g_faultGuardSlot, &guard);
    if (__builtin_setjmp(guard.resumePoint) != 0) {
        TlsSetValue(g_faultGuardSlot, outer);
        exceptionCode = guard.exceptionCode;
        return false;
    }
    guard.inside = true;
    if (g_faultInsideXmlLite)
        g_faultInsideXmlLite();
    step(context);
    guard.inside = false;
    TlsSetValue(g_faultGuardSlot, outer);
    return true;
}

// Our own code, called by XmlLite inside the guard: a fault here is ours, never taken for XmlLite's.
class OutsideFaultGuard {
public:
    OutsideFaultGuard()
        : m_guard(g_faultGuardSlot == TLS_OUT_OF_INDEXES ? nullptr
                                                         : static_cast<FaultGuard*>(TlsGetValue(g_faultGuardSlot)))
    {
        if (m_guard) {
            m_wasInside = m_guard->inside;
            m_guard->inside = false;
        }
    }
    ~OutsideFaultGuard()
    {
        if (m_guard)
            m_guard->inside = m_wasInside;
    }
    OutsideFaultGuard(const OutsideFaultGuard&) = delete;
    OutsideFaultGuard& operator=(const OutsideFaultGuard&) = delete;

private:
    FaultGuard* m_guard;
    bool m_wasInside = false;
};

// The text as XmlLite reads it: UTF-8 after a byte-order mark, made block by block as XmlLite asks, so only
// a few blocks are held whatever the file's size, with long nodes cut (LongNodeCutter). UTF-8 because
// Wine's reader garbles UTF-16 input past its first 8 KB (it copies the whole raw buffer again on every refill),
// and UTF-8 reads the same on Windows.
class XmlInput final : public ISequentialStream {
public:
    XmlInput(LoaderListFile& file, const TextLayout& layout) : m_file(file), m_decoder(file, layout) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(interfaceId, __uuidof(IUnknown)) || IsEqualIID(interfaceId, __uuidof(ISequentialStream))) {
            *object = static_cast<ISequentialStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // Hands out at most the bytes asked for, S_FALSE once none are left. Short of the end, a handful ends on an ASCII
    // byte where it holds one: Wine's reader decodes each handful that ends on another byte without its last byte and
    // then keeps the wrong byte for the next, which garbles the character there. A handful with no ASCII byte at all
    // ends on a whole character, which is enough for Windows. Nor does a handful end inside a reference (&amp;)
    // where it can help it: Wine's reader, when it must fetch more in the middle of one, writes the replacement
    // into the buffer it had before fetching, which the fetch may have freed, and the heap breaks.
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override
    {
        const OutsideFaultGuard ours;
        if (read)
            *read = 0;
        if (!buffer)
            return STG_E_INVALIDPOINTER;
        try {
            while (m_utf8.size() - m_handedOut < size && DecodeMore(true)) {
            }
        } catch (const std::exception&) { // no exception may cross into XmlLite
            return E_OUTOFMEMORY;
        }
        const size_t available = m_utf8.size() - m_handedOut;
        size_t count = std::min<size_t>(size, available);
        if (count < available)
            count = HandfulEnd(count);
        if (count == 0 && m_file.Error() != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(m_file.Error());
        std::memcpy(buffer, m_utf8.data() + m_handedOut, count);
        m_handedOut += count;
        if (read)
            *read = static_cast<ULONG>(count);
        return count == 0 && size != 0 ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

    // True when XmlLite has taken every byte of the text.
    bool Consumed() const { return m_textEnded && m_handedOut == m_utf8.size(); }

    // Reads the rest of the text without handing it on, so that how and where it ends is known.
    void ReadToEnd()
    {
        while (DecodeMore(false)) {
        }
    }
    bool CutAtNul() const { return m_cutAtNul; }
    TextPosition End() const { return m_end.End(); }
    // Where a place XmlLite gives lies in the file.
    TextPosition InFile(UINT line, UINT column) const { return m_cutter.InFile({line, column}); }

private:
    ~XmlInput() = default;

    // Where a handful of at most count bytes from the next one to hand out ends, as Read says.
    size_t HandfulEnd(size_t count) const
    {
        const char* const handful = m_utf8.data() + m_handedOut;
        auto isAscii = [&](size_t at) { return static_cast<unsigned char>(handful[at]) < 0x80; };
        // Whether the bytes up to end hold an '&' that no ';' has closed yet.
        auto insideReference = [&](size_t end) {
            for (size_t back = 1; back <= kLongestPredefinedReference && back <= end; ++back) {
                if (handful[end - back] == ';')
                    return false;
                if (handful[end - back] == '&')
                    return true;
            }
            return false;
        };
        for (size_t end = count; end > 0; --end) {
            if (isAscii(end - 1) && !insideReference(end))
                return end;
        }
        for (size_t end = count; end > 0; --end) {
            if (isAscii(end - 1))
                return end;
        }
        // The next character starts at the first byte that does not continue a sequence.
        for (size_t end = count; end > 0; --end) {
            if ((static_cast<unsigned char>(handful[end]) & 0xC0) != 0x80)
                return end;
        }
        return count;
    }

    // Decodes one more block; false once the text has ended.
    bool DecodeMore(bool handOn)
    {
        if (m_textEnded)
            return false;
        m_textEnded = !m_decoder.Next(m_piece);
        if (!m_textEnded && ::CutAtNul(m_piece)) {
            m_cutAtNul = true;
            m_textEnded = true;
        }
        m_end.Take(m_piece);
        if (handOn) {
            m_cutter.Take(m_piece, m_kept);
            AppendUtf8(m_kept);
        }
        return true;
    }

    // A surrogate pair split between two pieces is encoded whole with the later one.
    void AppendUtf8(std::wstring& piece)
    {
        if (m_heldSurrogate) {
            piece.insert(piece.begin(), m_heldSurrogate);
            m_heldSurrogate = 0;
        }
        if (!m_textEnded && !piece.empty() && piece.back() >= 0xD800 && piece.back() <= 0xDBFF) {
            m_heldSurrogate = piece.back();
            piece.pop_back();
        }
        m_utf8.erase(0, m_handedOut);
        m_handedOut = 0;
        if (piece.empty())
            return;
        // At most three bytes come of each UTF-16 unit.
        const size_t start = m_utf8.size();
        m_utf8.resize(start + 3 * piece.size());
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, piece.data(), static_cast<int>(piece.size()), m_utf8.data() + start,
                                static_cast<int>(3 * piece.size()), nullptr, nullptr);
        m_utf8.resize(start + static_cast<size_t>(length));
    }

    // "&quot;" and "&apos;": the references Wine's reader writes back into its buffer. Character references
    // (&#38;) it writes through a pointer fetched afresh.
    static constexpr size_t kLongestPredefinedReference = 6;

    LONG m_references = 1;
    LoaderListFile& m_file;
    TextDecoder m_decoder;
    std::wstring m_piece;
    LongNodeCutter m_cutter;
    std::wstring m_kept; // of m_piece, what XmlLite reads
    std::string m_utf8 = "\xEF\xBB\xBF";
    size_t m_handedOut = 0; // of m_utf8
    wchar_t m_heldSurrogate = 0;
    bool m_textEnded = false;
    bool m_cutAtNul = false;
    TextEndCounter m_end;
};

// XmlLite's answer as a view; Wine's reader can answer a null pointer for an empty text.
std::wstring_view TextOf(const wchar_t* value, UINT length)
{
    return value ? std::wstring_view(value, length) : std::wstring_view();
}

constexpr HRESULT kUnexpectedEnd = static_cast<HRESULT>(0xC00CEE01);       // MX_E_INPUTEND
constexpr HRESULT kCharacterNotAllowed = static_cast<HRESULT>(0xC00CEE2B); // WC_E_XMLCHARACTER

// A text that stopped short: at a NUL, which XML never allows (and where Wine's reader would stop as if at
// the end), or at its real end.
LoaderListDocument EndedEarly(LoaderListBuilder& builder, bool cutAtNul, TextPosition end)
{
    return builder.Fail(cutAtNul ? kCharacterNotAllowed : kUnexpectedEnd, end.line, end.column);
}

// XmlLite, loaded for one read and set up over an input; everything is released on destruction, the reader
// before the module that made it.
class XmlLiteSession {
public:
    // On failure, error says why.
    bool Open(IUnknown* input, std::wstring& error)
    {
        // From the system folder by its full path, so a DLL of that name beside the program is never loaded.
        wchar_t systemFolder[MAX_PATH] = {};
        const UINT folderLength = GetSystemDirectoryW(systemFolder, MAX_PATH);
        if (folderLength == 0 || folderLength >= MAX_PATH) {
            error = FormatErrorText(GetLastError());
            return false;
        }
        m_module.Reset(LoadLibraryW((std::wstring(systemFolder, folderLength) + L"\\xmllite.dll").c_str()));
        using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
        const auto createXmlReader = m_module ? reinterpret_cast<CreateXmlReaderFunction>(reinterpret_cast<void*>(
                                                    GetProcAddress(m_module.Get(), "CreateXmlReader")))
                                              : nullptr;
        if (!createXmlReader) {
            error = L"XmlLite could not be loaded: " + FormatErrorText(GetLastError());
            return false;
        }
        HRESULT result = createXmlReader(kXmlReaderInterface, reinterpret_cast<void**>(m_reader.Receive()), nullptr);
        // Without a DTD the reader has no entities to expand (Wine's knows no MaxEntityExpansion to set), and the
        // depth bounds the elements it keeps open; a loader list is three deep.
        if (SUCCEEDED(result))
            result = m_reader.Get()->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
        if (SUCCEEDED(result))
            result = m_reader.Get()->SetProperty(XmlReaderProperty_MaxElementDepth, kDeepestElement);
        if (SUCCEEDED(result))
            result = m_reader.Get()->SetInput(input);
        if (FAILED(result)) {
            error = L"XmlLite could not be started: " + FormatErrorText(static_cast<DWORD>(result));
            return false;
        }
        return true;
    }

    IXmlReader* Reader() const { return m_reader.Get(); }

    // After a fault inside the reader: neither it nor its module is called again, not even to be released.
    void Abandon()
    {
        m_reader.Release();
        m_module.Release();
    }

private:
    // XmlLite's own default, set so that no system's other default applies.
    static constexpr LONG_PTR kDeepestElement = 256;

    UniqueLibrary m_module;
    ComReference<IXmlReader> m_reader;
};

// One step of XmlLite, run inside the guard: the next node and what the builder needs of it, which stays
// valid until the next step.
struct XmlLiteStep {
    IXmlReader* reader = nullptr;
    HRESULT result = S_OK;
    XmlNodeType type = XmlNodeType_None;
    UINT line = 0;
    UINT column = 0;
    std::wstring_view text; // an element's local name, or the value of text
    bool emptyElement = false;
};

void ReadStep(void* context)
{
    XmlLiteStep& step = *static_cast<XmlLiteStep*>(context);
    IXmlReader* const reader = step.reader;
    step.text = {};
    step.emptyElement = false;
    step.result = reader->Read(&step.type);
    reader->GetLineNumber(&step.line);
    reader->GetLinePosition(&step.column);
    if (step.result != S_OK)
        return;
    const wchar_t* value = nullptr;
    UINT length = 0;
    if (step.type == XmlNodeType_Element) {
        step.result = reader->GetLocalName(&value, &length);
        step.emptyElement = SUCCEEDED(step.result) && reader->IsEmptyElement();
    } else if (step.type == XmlNodeType_Text || step.type == XmlNodeType_CDATA || step.type == XmlNodeType_Whitespace) {
        step.result = reader->GetValue(&value, &length);
    }
    if (SUCCEEDED(step.result))
        step.text = TextOf(value, length);
}

// What readError says when XmlLite faulted: the exception and the last place it had reached.
std::wstring FaultText(DWORD exceptionCode, TextPosition reached)
{
    std::wstring code = L"0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        code += L"0123456789ABCDEF"[(exceptionCode >> shift) & 0xF];
    return FormatText(L"XmlLite failed with exception %s past line %d, column %d.",
                      {code, static_cast<long long>(reached.line), static_cast<long long>(reached.column)});
}

// Runs XmlLite over the file's text and feeds the builder.
LoaderListDocument ParseWithXmlLite(LoaderListFile& file, const TextLayout& layout, LoaderListBuilder& builder,
                                    std::wstring& readError)
{
    ComReference<XmlInput> input(new XmlInput(file, layout));
    XmlLiteSession xmlLite;
    if (!xmlLite.Open(input.Get(), readError))
        return {};
    XmlLiteStep step;
    step.reader = xmlLite.Reader();

    // Wine's reader, when the text ends inside text, a comment and the like, answers S_OK forever with the
    // same node at the same place. Every node takes at least one byte of the UTF-8 text, which is at most
    // three bytes for each byte of the file (after its three-byte mark), so more reads than that mean the
    // same, whatever else gives it away.
    struct NodeAt {
        XmlNodeType type = XmlNodeType_None;
        UINT line = 0;
        UINT column = 0;
        bool operator==(const NodeAt&) const = default;
    } previous;
    // Where each open element starts. Wine's reader, at the end of a text cut after an end tag, closes the
    // elements still open with end nodes placed where those elements start, which no real end tag can be.
    std::vector<NodeAt> openElements;
    UINT64 readsLeft = 3 * file.Size() + 3 + 2;
    HRESULT result = S_OK;
    for (;;) {
        DWORD exceptionCode = 0;
        if (!RunGuarded(ReadStep, &step, exceptionCode)) {
            xmlLite.Abandon();
            readError =
                FaultText(exceptionCode,
                          previous.line != 0 ? input.Get()->InFile(previous.line, previous.column) : TextPosition());
            return {};
        }
        result = step.result;
        if (result != S_OK)
            break;
        const NodeAt node{step.type, step.line, step.column};
        if ((node == previous && input.Get()->Consumed()) || readsLeft-- == 0) {
            result = kUnexpectedEnd;
            break;
        }
        previous = node;

        if (node.type == XmlNodeType_Element) {
            builder.OnStartElement(step.text, input.Get()->InFile(node.line, node.column).line);
            if (step.emptyElement)
                builder.OnEndElement();
            else
                openElements.push_back({XmlNodeType_EndElement, node.line, node.column});
        } else if (node.type == XmlNodeType_EndElement) {
            if (!openElements.empty() && openElements.back() == node) {
                result = kUnexpectedEnd;
                break;
            }
            if (!openElements.empty())
                openElements.pop_back();
            builder.OnEndElement();
        } else if (node.type == XmlNodeType_Text || node.type == XmlNodeType_CDATA ||
                   node.type == XmlNodeType_Whitespace) {
            builder.OnText(step.text);
        }
        // The receiver has what it wanted: the rest is neither read nor judged.
        if (builder.Stopped())
            return builder.Finish();
    }

    // How and where the text ends decides the faults below; after a fault part-way, that is past where
    // XmlLite stopped.
    input.Get()->ReadToEnd();
    if (file.Error() != ERROR_SUCCESS) {
        readError = FormatErrorText(file.Error());
        return {};
    }
    const bool cutAtNul = input.Get()->CutAtNul();
    const TextPosition end = input.Get()->End();

    // A document needs a root element, closed; Wine's reader takes a text without one, or cut after an end tag.
    if (result == S_FALSE && !builder.RootElementClosed())
        result = kUnexpectedEnd;
    if (result == kUnexpectedEnd || (result == S_FALSE && cutAtNul))
        return EndedEarly(builder, cutAtNul, end);
    if (result == S_FALSE)
        return builder.Finish();
    const TextPosition fault = input.Get()->InFile(step.line, step.column);
    // Whatever the reader missed at the end of a text cut at a NUL, the NUL is the fault.
    if (cutAtNul && fault.line == end.line && fault.column == end.column)
        return EndedEarly(builder, cutAtNul, end);
    return builder.Fail(result, fault.line, fault.column);
}
} // namespace

void SetFaultInsideXmlLiteForTests(void (*fault)())
{
    g_faultInsideXmlLite = fault;
}

LoaderListDocument ReadLoaderListXml(const std::wstring& path, std::wstring& readError,
                                     const LoaderListAddonSink& onAddon)
{
    readError.clear();
    LoaderListFile file;
    if (!file.Open(path, readError))
        return {};
    TextLayout layout;
    bool cutAtNul = false;
    TextPosition end;
    const bool readable = FindTextLayout(file, layout);
    const bool hasElement = readable && FindElementStart(file, layout, cutAtNul, end);
    if (file.Error() != ERROR_SUCCESS) {
        readError = FormatErrorText(file.Error());
        return {};
    }
    LoaderListBuilder builder(onAddon);
    if (!hasElement)
        return EndedEarly(builder, cutAtNul, end);
    return ParseWithXmlLite(file, layout, builder, readError);
}
