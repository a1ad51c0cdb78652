#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A property that must hold for every input. Not assert(): the fuzz build defines NDEBUG, and a failed
// property has to end the run with the input saved, which abort() does under libFuzzer.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);                      \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// The input read as little-endian UTF-16 code units, as the program's wide texts are on Windows
// (a trailing odd byte is dropped). Lone and reversed surrogates come through as they are.
inline std::wstring Utf16UnitsOf(const uint8_t* data, size_t size)
{
    std::wstring text;
    text.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    return text;
}
