#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 sequence at the start of bytes (1 to 4) with its character, or 0 when
// the bytes begin no such sequence (an overlong form, a surrogate, a character above U+10FFFF, a stray
// continuation byte). needMore tells that they are a sequence's first bytes, cut short.
size_t ReadUtf8Character(std::string_view bytes, char32_t& character, bool& needMore);

// Appends a character in the text's UTF-16 form (wchar_t is UTF-16 on Windows and UTF-32 elsewhere).
void AppendWideCharacter(char32_t character, std::wstring& text);

// The longest start of the text, at most maxBytes long, that ends between two characters: a well-formed
// sequence cut by the limit is left out whole.
std::string_view Utf8PrefixWithin(std::string_view text, size_t maxBytes);

// The bytes as UTF-8 that any reader takes: well-formed sequences as they are, and each byte that begins none
// shown by its number, "<0xFF>", so that a name of bytes (a Linux file name) keeps every byte visible.
std::string Utf8WithBytesShown(std::string_view bytes);
