#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

#include "probes/loaderlists/LoaderListBytes_win.h"
#include "probes/loaderlists/LoaderListCharacters.h"

// How a loader list's bytes become its text: UTF-16 or UTF-8 as a byte-order mark or the first characters say,
// else UTF-8 where the XML declaration names it, else Windows-1252; each character as LoaderListCharacters
// reads it.

// How the file's bytes become the text XmlLite reads.
struct TextLayout {
    TextEncoding encoding = TextEncoding::Windows1252;
    size_t byteOrderMark = 0; // bytes skipped at the start
    // The declaration's encoding pseudo-attribute, blanked with spaces so that XmlLite takes the text as it
    // is; counted in UTF-16 units of the text, and empty when there is none.
    UINT64 blankBegin = 0;
    UINT64 blankEnd = 0;
};

// How the file is to be decoded: its byte-order mark or first characters say, else its declaration; false on
// a read error. The declaration is ASCII in both candidates, so the Windows-1252 reading is enough to find
// a declared UTF-8; where it stands in the text is then found in the UTF-8 reading.
bool FindTextLayout(LoaderListBytes& file, TextLayout& layout);

// The file's text, piece by piece from its start, each piece one block's worth, decoded as the layout says.
// A character whose bytes straddle two blocks is decoded whole with the later piece, so the pieces join to
// the text the whole file decodes to.
class TextDecoder {
public:
    TextDecoder(LoaderListBytes& file, const TextLayout& layout) : m_file(file), m_layout(layout)
    {
        m_ended = !m_file.Rewind();
    }

    // The next piece, possibly empty; false once the text has ended or the file failed (its Error()).
    bool Next(std::wstring& piece);

private:
    size_t WholeCharacterBytes() const;

    LoaderListBytes& m_file;
    TextLayout m_layout;
    std::string m_bytes; // the block being decoded, after what the last one left over
    UINT64 m_decoded = 0;
    bool m_atStart = true;
    bool m_ended = false;
};

// XML never allows a NUL, and Wine's reader would stop there as if at the end: the text ends at the first.
bool CutAtNul(std::wstring& piece);

// The characters XML takes for white space.
bool IsXmlSpace(wchar_t c);
