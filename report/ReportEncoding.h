#pragma once
#include <string>
#include <string_view>

// The report file's 8-bit form of a text: U+0000 to U+00FF become the byte of the same value,
// each line feed becomes CR LF, and a character the encoding cannot carry becomes "?" so that the
// rest of the text (its line ends and labels) still reaches the file.
std::string EncodeReportText(const std::wstring& text);

// The text of report bytes: CR LF becomes a line feed and every other byte the character of the same
// value, so that decoding what EncodeReportText made from Latin-1 text gives that text back.
std::wstring DecodeReportText(std::string_view bytes);
