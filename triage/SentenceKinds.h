#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/common/ProblemList.h"

// Tells a problem sentence's kind by the patterns the checks compose sentences from: a pattern's fixed words
// must stand in the sentence in order, its %s standing for any text and its %d for a number. Where a name
// quoted in one sentence makes it fit several patterns, a pattern that ends in fixed words wins over one that
// ends in a value, then the one with the most fixed words.
class SentenceKinds {
public:
    SentenceKinds();
    // The kind of a sentence in UTF-8, or nothing for a sentence no pattern fits (one of a later version).
    std::optional<ProblemKind> KindOf(std::string_view sentence) const;

private:
    struct Piece {
        enum class Type { Words, Text, Number } type;
        std::string words;
    };
    struct Pattern {
        ProblemKind kind;
        std::vector<Piece> pieces;
        size_t fixedLength = 0;
    };
    static bool Matches(const std::vector<Piece>& pieces, size_t piece, std::string_view text);

    std::vector<Pattern> m_patterns; // most fixed words first
    // For each first byte of a sentence, the patterns it may fit, in the order above: those that begin with
    // that byte's words and those that begin with a value; the last, for an empty sentence, only the latter.
    std::array<std::vector<size_t>, 257> m_byFirstByte;
};
