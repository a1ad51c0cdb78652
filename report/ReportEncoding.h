#pragma once
#include <string>

// The report file's 8-bit form of a text: U+0000 to U+00FF become the byte of the same value,
// each line feed becomes CR LF, and a character the encoding cannot carry becomes "?" so that the
// rest of the text (its line ends and labels) still reaches the file.
std::string EncodeReportText(const std::wstring& text);
