#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The two encodings a report file can be in. A report file Tarvik creates is UTF-8 behind a byte-order mark,
// so that every name reads right; a file that an earlier version began without the mark keeps the 8-bit
// form it was begun in (U+0000 to U+00FF, one byte each), so appending never mixes two encodings in a file.
enum class ReportEncoding { Utf8, EightBit };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The encoding to append in, from the first bytes of an existing report file (three are enough).
ReportEncoding EncodingOfExistingReport(std::string_view firstBytes);

// Appends one character in the report's encoding. In the 8-bit form a character above U+00FF is written
// visibly as "<U+XXXX>" rather than lost; in UTF-8 a lone surrogate becomes U+FFFD.
void AppendReportCharacter(char32_t character, ReportEncoding encoding, std::string& bytes);

// The report file's form of a text: each line feed becomes CR LF and every character is written in the
// encoding as AppendReportCharacter writes it; a UTF-16 surrogate pair is one character.
std::string EncodeReportText(const std::wstring& text, ReportEncoding encoding);

// The text of report bytes: CR LF becomes a line feed and the rest is read in the encoding (UTF-8 that is
// not well-formed gives U+FFFD), so that decoding what EncodeReportText made gives the text back whenever
// the encoding holds all of it.
std::wstring DecodeReportText(std::string_view bytes, ReportEncoding encoding);

// The length of the well-formed UTF-8 sequence at the start of bytes (1 to 4) with its character, or 0 when
// the bytes begin no such sequence. needMore tells that they are a sequence's first bytes, cut short.
size_t ReadUtf8Character(std::string_view bytes, char32_t& character, bool& needMore);

// Appends a character in the text's UTF-16 form (wchar_t is UTF-16 on Windows and UTF-32 elsewhere).
void AppendWideCharacter(char32_t character, std::wstring& text);
