#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "core/Utf8.h"

// The encodings a report file can be in. A report file Tarvik creates is UTF-8 behind a byte-order mark, so
// that every name reads right. A file that is there already is appended to in its own encoding, so that one
// file never holds two: UTF-16 (either byte order) after its mark, as Notepad's "Unicode" saves it; UTF-8
// with or without its mark where its bytes are well-formed UTF-8; and the 8-bit form of earlier versions
// (U+0000 to U+00FF, one byte each) where they are not.
enum class ReportEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, EightBit };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Learns the encoding of an existing report file from its bytes, given in order block by block: its mark
// when it has one, else whether every byte so far belongs to well-formed UTF-8.
class ExistingReportEncoding {
public:
    void Feed(std::string_view bytes);
    // True once later bytes cannot change the answer (a mark, or bytes that are not UTF-8).
    bool Settled() const { return m_settled; }
    // The encoding to append in; call after the last block. An empty file has none of its own: UTF-8.
    ReportEncoding Finish();

private:
    void Settle(ReportEncoding encoding);
    void LookForMark();
    // Goes on checking that the bytes, after those fed before, are well-formed UTF-8.
    void CheckUtf8(std::string_view bytes);

    std::string m_held;     // the file's first bytes while they may still be a mark, or a UTF-8 sequence cut short
    bool m_started = false; // the mark has been looked for
    bool m_settled = false;
    ReportEncoding m_encoding = ReportEncoding::Utf8;
};

// The encoding to append in, from the whole of an existing report file's bytes.
ReportEncoding EncodingOfExistingReport(std::string_view fileBytes);

// Whether the encoding writes two bytes a UTF-16 unit.
bool IsUtf16(ReportEncoding encoding);

// Appends one character in the report's encoding. In the 8-bit form a character above U+00FF is written
// visibly as "<U+XXXX>" rather than lost; in UTF-8 and UTF-16 a lone surrogate becomes U+FFFD.
void AppendReportCharacter(char32_t character, ReportEncoding encoding, std::string& bytes);

// The report file's form of a text: each line feed becomes CR LF and every character is written in the
// encoding as AppendReportCharacter writes it; a UTF-16 surrogate pair is one character.
std::string EncodeReportText(const std::wstring& text, ReportEncoding encoding);

// The text of report bytes: CR LF becomes a line feed and the rest is read in the encoding (UTF-8 that is
// not well-formed, or half a UTF-16 unit at the end, gives U+FFFD), so that decoding what EncodeReportText
// made gives the text back whenever the encoding holds all of it.
std::wstring DecodeReportText(std::string_view bytes, ReportEncoding encoding);

// The same text in UTF-16 bytes of the given order: the report's UTF-8 bytes made for a UTF-16 file.
// The bytes are well-formed UTF-8 made whole by this program; anything else becomes U+FFFD.
void AppendUtf8AsUtf16(std::string_view utf8, bool bigEndian, std::string& bytes);
