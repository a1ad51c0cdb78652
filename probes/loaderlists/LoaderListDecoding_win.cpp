#include "probes/loaderlists/LoaderListDecoding_win.h"

#include <algorithm>
#include <string_view>

namespace {

TextLayout LayoutOf(const std::string& start)
{
    TextLayout layout;
    layout.encoding = EncodingOfStart(start, layout.byteOrderMark);
    return layout;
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
} // namespace

bool TextDecoder::Next(std::wstring& piece)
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
    case TextEncoding::Utf8:
        AppendListCharacters(std::string_view(m_bytes.data(), count), m_layout.encoding, piece);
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

// How many of the bytes held end on a character boundary: a UTF-8 sequence still missing bytes, or the
// first byte of a UTF-16 unit, waits for the next block. The UTF-8 reading starts afresh at every byte
// that does not continue a sequence, so cutting just before one changes nothing of the text.
size_t TextDecoder::WholeCharacterBytes() const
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

bool IsXmlSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

namespace {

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
bool ScanEncodingDeclaration(LoaderListBytes& file, const TextLayout& layout, EncodingDeclarationScanner& scanner)
{
    TextDecoder decoder(file, layout);
    std::wstring piece;
    while (decoder.Next(piece) && !scanner.Take(piece)) {
    }
    return file.Error() == ERROR_SUCCESS;
}
} // namespace

bool FindTextLayout(LoaderListBytes& file, TextLayout& layout)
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

bool CutAtNul(std::wstring& piece)
{
    const size_t at = piece.find(L'\0');
    if (at == std::wstring::npos)
        return false;
    piece.resize(at);
    return true;
}
