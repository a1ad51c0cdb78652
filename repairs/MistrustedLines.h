#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The simulator's configuration file without the [Trusted] lines that answer "never" (-1 or -2), so that
// the simulator asks again about those modules. Every other byte stays as it was: the byte-order mark, the
// other lines, and every line end. The file is UTF-16 in either byte order after its byte-order mark,
// else 8-bit or UTF-8 text, whose lines are judged byte for byte (all that decides is ASCII, and no
// encoding the simulator writes puts a CR or LF byte inside a character).
struct MistrustedLinesRemoval {
    std::string bytes;
    size_t removed = 0; // lines taken out
};

MistrustedLinesRemoval RemoveMistrustedLines(std::string_view bytes);
