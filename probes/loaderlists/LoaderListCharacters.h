#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// How a loader list's bytes become characters, for every reader of the list: XmlLite's strict reading, the
// lenient one, a repair and the report's copy of the list read them alike, so the report quotes what the
// checks judged.

enum class TextEncoding { Windows1252, Utf8, Utf16LittleEndian, Utf16BigEndian };

// The encoding a byte-order mark or the first characters show ("<?" in UTF-16), with the mark's length; else
// Windows-1252 without a mark, which the XML declaration may still turn into UTF-8. Four bytes are enough.
TextEncoding EncodingOfStart(std::string_view start, size_t& byteOrderMark);

// Windows-1252's character for a byte; the five bytes it leaves open stand for the C1 control of their value,
// as Windows reads them.
char32_t Windows1252Character(unsigned char byte);

// The character at the start of bytes in Windows-1252 or UTF-8, and how many bytes it takes. In UTF-8 a byte
// that begins no well-formed sequence is read as Windows-1252, so nothing is lost; so is a sequence that
// bytes cut short, unless more may come (then 0, and needMore is set).
size_t ReadListCharacter(std::string_view bytes, TextEncoding encoding, bool moreMayCome, char32_t& character,
                         bool& needMore);

// Appends the characters of whole bytes in Windows-1252 or UTF-8 to text, in its UTF-16 form.
void AppendListCharacters(std::string_view bytes, TextEncoding encoding, std::wstring& text);
