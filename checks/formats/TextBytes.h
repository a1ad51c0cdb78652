#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Text files that Windows programs write in whatever encoding they chose, as the program's own wide text.
struct DecodedText {
    std::wstring text;
    bool cut = false; // the bytes stop inside a character or past the limit
};

// The first limit bytes as text: UTF-16LE with or without its byte order mark, UTF-16BE with one, UTF-8
// with or without one, and other 8-bit text (each byte that is not part of a UTF-8 sequence read as
// Latin-1). NULs are dropped. Linear in size; bytes may be null when size is 0.
DecodedText DecodeTextBytes(const uint8_t* bytes, size_t size, size_t limit);
