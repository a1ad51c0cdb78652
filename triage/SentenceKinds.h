#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/common/ProblemList.h"
#include "checks/common/ProblemSentences.h"

// Tells a problem sentence's kind by the patterns the checks compose sentences from: a pattern's fixed words
// must stand in the sentence in order, its %s standing for any text and its %d for a number. Where a name
// quoted in one sentence makes it fit several patterns, a pattern that ends in fixed words wins over one that
// ends in a value, then the one with the most fixed words.
class SentenceKinds {
public:
    // No pattern holds more values than this.
    static constexpr size_t kMostValues = 8;
    // The pattern a sentence fits, and the text each of its %s and %d stands for there, in the pattern's order:
    // views into the sentence.
    struct Match {
        ProblemSentence sentence;
        ProblemKind kind;
        std::array<std::string_view, kMostValues> values;
        size_t valueCount = 0;
    };

    SentenceKinds();
    // The kind of a sentence in UTF-8, or nothing for a sentence no pattern fits (one of a later version).
    std::optional<ProblemKind> KindOf(std::string_view sentence) const;
    // The pattern and values of a sentence in UTF-8, or nothing where no pattern fits it.
    std::optional<Match> MatchOf(std::string_view sentence) const;

private:
    struct Piece {
        enum class Type { Words, Text, Number } type;
        std::string words;
        size_t rarest = 0; // the place in words of the byte least often met in the patterns' words
        size_t value = 0;  // a %s's or %d's place among the pattern's values
    };
    struct Pattern {
        ProblemSentence sentence;
        ProblemKind kind;
        size_t valueCount = 0;
        std::vector<Piece> pieces;
        size_t fixedLength = 0;
        // Up to eight bytes of the fixed words a sentence begins and ends with, where it has them, and which of
        // the eight they are: most patterns are rejected by two words compared, before any call.
        uint64_t head = 0;
        uint64_t headMask = 0;
        uint64_t tail = 0;
        uint64_t tailMask = 0;
    };
    // Whether the text fits the pieces from this one on, each value's text put in values as it is tried: those
    // of the fit found last stand.
    static bool Matches(const std::vector<Piece>& pieces, size_t piece, std::string_view text,
                        std::string_view* values);
    static size_t Find(std::string_view text, const Piece& words, size_t from);

    std::vector<Pattern> m_patterns; // most fixed words first
    // The patterns that end in eight or more bytes of fixed words, by those last eight bytes, and the others:
    // a sentence need only be tried against those its own last eight bytes name and the others, in the order
    // above.
    struct Ending {
        uint64_t lastBytes = 0;
        std::vector<size_t> patterns;
    };
    // The endings in slots by a hash of their bytes, a slot's few endings side by side: a lookup a sentence,
    // without the division a standard map's buckets take.
    static constexpr size_t kEndingSlots = 256;
    static size_t EndingSlot(uint64_t lastBytes);
    std::array<std::vector<Ending>, kEndingSlots> m_byLastBytes;
    std::vector<size_t> m_others;
};
