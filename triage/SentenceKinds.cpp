/*
 * Builds a list of patterns once from the checks' sentence table, each split into fixed words, %s
 * texts and %d numbers, then fits sentences to them. The constructor parses every pattern and
 * records up to eight bytes of its leading and trailing words, with masks. It also picks each word
 * piece's rarest byte, sorts the patterns and files them by their last eight bytes. MatchOf takes
 * the patterns a sentence's last eight bytes name, merged with the others, and screens each by its
 * ends. Only then does it run the recursive Matches, which uses Find to place each text value.
 */
#include "triage/SentenceKinds.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "checks/common/ProblemSentences.h"
#include "triage/ReportLines.h"

namespace {
// The last eight bytes of text as one word in this processor's byte order; text must hold at least
// eight bytes, as both calls here ensure.
uint64_t LastBytes(std::string_view text)
{
    uint64_t bytes;
    std::memcpy(&bytes, text.data() + text.size() - sizeof bytes, sizeof bytes);
    return bytes;
}
} // namespace

SentenceKinds::SentenceKinds()
{
    for (const ProblemSentencePattern& sentence : ProblemSentencePatterns()) {
        Pattern pattern{sentence.sentence, sentence.kind, 0, {}, 0};
        std::string words;
        // Closes the run of words read so far as one Words piece. An empty run adds no piece, so
        // every Words piece holds at least one byte, which Find relies on.
        auto endWords = [&] {
            if (!words.empty())
                pattern.pieces.push_back({Piece::Type::Words, words});
            pattern.fixedLength += words.size();
            words.clear();
        };
        for (const wchar_t* c = sentence.pattern; *c; ++c) {
            // %s becomes a Text piece and %d a Number piece, each numbered by its order among the
            // values; a % before any other character stays a plain character.
            if (*c == L'%' && (c[1] == L's' || c[1] == L'd')) {
                endWords();
                pattern.pieces.push_back(
                    {c[1] == L's' ? Piece::Type::Text : Piece::Type::Number, {}, 0, pattern.valueCount++});
                ++c;
            } else if (*c == L'%' && c[1] == L'%') {
                words += '%';
                ++c;
            } else {
                // Other characters go into the words as UTF-8, so words compare byte for byte with
                // UTF-8 sentences.
                AppendUtf8(static_cast<char32_t>(*c), words);
            }
        }
        endWords();
        // A pattern with more values than a match has room for is the table's fault, met on the first run.
        if (pattern.valueCount > kMostValues)
            std::abort();
        m_patterns.push_back(std::move(pattern));
    }
    for (Pattern& pattern : m_patterns) {
        // The bytes and their mask laid out as they stand in a sentence, then read as words in this processor's
        // order, as a sentence's are.
        const auto word = [](std::string_view bytes, bool atEnd, uint64_t& value, uint64_t& mask) {
            // Example: front words "No " put 'N', 'o' and ' ' in places 0 to 2, with mask 0xFF
            // there and zero elsewhere; trailing words "found." go in places 2 to 7. Longer words
            // keep only their first, or last, eight bytes.
            const size_t count = std::min(bytes.size(), sizeof value);
            const size_t at = atEnd ? sizeof value - count : 0;
            char laid[sizeof value] = {};
            char marks[sizeof value] = {};
            std::memcpy(laid + at, atEnd ? bytes.data() + bytes.size() - count : bytes.data(), count);
            std::memset(marks + at, 0xFF, count);
            std::memcpy(&value, laid, sizeof value);
            std::memcpy(&mask, marks, sizeof mask);
        };
        // A pattern that begins or ends with a value keeps that head or tail and its mask at zero,
        // so every sentence passes that test.
        if (pattern.pieces.front().type == Piece::Type::Words)
            word(pattern.pieces.front().words, false, pattern.head, pattern.headMask);
        if (pattern.pieces.back().type == Piece::Type::Words)
            word(pattern.pieces.back().words, true, pattern.tail, pattern.tailMask);
    }
    // Words are looked for by their rarest byte, which stands in few places of a sentence: a space or an "e" would
    // stand in most.
    std::array<size_t, 256> seen = {};
    for (const Pattern& pattern : m_patterns)
        for (const Piece& piece : pattern.pieces)
            for (char c : piece.words)
                ++seen[static_cast<unsigned char>(c)];
    // Only a strictly rarer byte moves rarest, so ties keep the earliest place; value pieces have
    // no words and keep rarest at zero.
    for (Pattern& pattern : m_patterns)
        for (Piece& piece : pattern.pieces)
            for (size_t i = 0; i < piece.words.size(); ++i)
                if (seen[static_cast<unsigned char>(piece.words[i])] <
                    seen[static_cast<unsigned char>(piece.words[piece.rarest])])
                    piece.rarest = i;
    // A pattern that ends in its own words is tried before one that ends in a value, which fits any ending.
    std::stable_sort(m_patterns.begin(), m_patterns.end(), [](const Pattern& a, const Pattern& b) {
        // Example: a pattern ending in words with 20 fixed bytes sorts before one ending in words
        // with 12, and both sort before any that ends in a value; equal ones keep the table's
        // order.
        const bool aClosed = a.pieces.back().type == Piece::Type::Words;
        const bool bClosed = b.pieces.back().type == Piece::Type::Words;
        return aClosed != bClosed ? aClosed : a.fixedLength > b.fixedLength;
    });
    // Indices are pushed in increasing order, so every list in m_byLastBytes and m_others stays
    // sorted, which MatchOf's merge relies on.
    for (size_t i = 0; i < m_patterns.size(); ++i) {
        const Piece& last = m_patterns[i].pieces.back();
        // A pattern that ends in a value, or in words shorter than eight bytes, can fit sentences
        // with any last eight bytes, so it is tried for every sentence.
        if (last.type == Piece::Type::Words && last.words.size() >= sizeof(uint64_t)) {
            const uint64_t lastBytes = LastBytes(last.words);
            std::vector<Ending>& slot = m_byLastBytes[EndingSlot(lastBytes)];
            auto ending = std::find_if(slot.begin(), slot.end(),
                                       [&](const Ending& known) { return known.lastBytes == lastBytes; });
            if (ending == slot.end())
                ending = slot.insert(slot.end(), Ending{lastBytes, {}});
            ending->patterns.push_back(i);
        } else {
            m_others.push_back(i);
        }
    }
}

size_t SentenceKinds::EndingSlot(uint64_t lastBytes)
{
    // The multiplication spreads the ending's bits into the top of the product, and its top eight
    // bits give a slot from 0 to 255.
    return static_cast<size_t>((lastBytes * 0x9E3779B97F4A7C15ull) >> 56);
}

// The first place at or after from where the words stand in text, or npos; the words must not be
// empty.
size_t SentenceKinds::Find(std::string_view text, const Piece& words, size_t from)
{
    const std::string_view wanted = words.words;
    // Checking before the subtraction keeps text size minus words size from wrapping when the
    // words are longer than the text.
    if (text.size() < wanted.size() || from > text.size() - wanted.size())
        return std::string_view::npos;
    const char rare = wanted[words.rarest];
    // Where the rarest byte may stand, from its first place to its last.
    for (size_t at = from + words.rarest, last = text.size() - wanted.size() + words.rarest; at <= last; ++at) {
        const void* found = std::memchr(text.data() + at, rare, last + 1 - at);
        if (!found)
            break;
        at = static_cast<size_t>(static_cast<const char*>(found) - text.data());
        if (text.substr(at - words.rarest, wanted.size()) == wanted)
            return at - words.rarest;
    }
    return std::string_view::npos;
}

bool SentenceKinds::Matches(const std::vector<Piece>& pieces, size_t piece, std::string_view text,
                            std::string_view* values)
{
    // With every piece used up, it is a fit only when no text is left.
    if (piece == pieces.size())
        return text.empty();
    const Piece& here = pieces[piece];
    switch (here.type) {
    case Piece::Type::Words:
        return text.starts_with(here.words) && Matches(pieces, piece + 1, text.substr(here.words.size()), values);
    case Piece::Type::Number: {
        // A number is an optional minus and at least one digit, taken greedily: the digits are
        // never shortened to let the rest fit.
        size_t digits = text.starts_with('-') ? 1 : 0;
        const size_t first = digits;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        values[here.value] = text.substr(0, digits);
        return digits > first && Matches(pieces, piece + 1, text.substr(digits), values);
    }
    case Piece::Type::Text:
        // A value that is the last piece takes all the rest, even none.
        if (piece + 1 == pieces.size()) {
            values[here.value] = text;
            return true;
        }
        // Any text up to a place where the rest fits; the next piece is fixed words or a number.
        if (pieces[piece + 1].type == Piece::Type::Words) {
            const std::string& next = pieces[piece + 1].words;
            // The last words of a pattern end the sentence.
            if (piece + 2 == pieces.size()) {
                // Example: pieces Text and " is missing." with text "Foo is missing." give the
                // value "Foo". min keeps a text shorter than the words from wrapping.
                values[here.value] = text.substr(0, text.size() - std::min(text.size(), next.size()));
                return text.ends_with(next);
            }
            // Each place the next words stand is tried from the first, so the shortest text that
            // lets the rest fit is kept.
            for (size_t at = Find(text, pieces[piece + 1], 0); at != std::string_view::npos;
                 at = Find(text, pieces[piece + 1], at + 1)) {
                values[here.value] = text.substr(0, at);
                if (Matches(pieces, piece + 1, text.substr(at), values))
                    return true;
            }
            return false;
        }
        // Before a number, every length of text from none upward is tried, the shortest first.
        for (size_t at = 0; at <= text.size(); ++at) {
            values[here.value] = text.substr(0, at);
            if (Matches(pieces, piece + 1, text.substr(at), values))
                return true;
        }
        return false;
    }
    return false;
}

std::optional<ProblemKind> SentenceKinds::KindOf(std::string_view sentence) const
{
    const std::optional<Match> match = MatchOf(sentence);
    return match ? std::optional(match->kind) : std::nullopt;
}

std::optional<SentenceKinds::Match> SentenceKinds::MatchOf(std::string_view sentence) const
{
    Match match{};
    // An empty static list, so named points at a list even when no ending is looked up.
    static const std::vector<size_t> kNone;
    const std::vector<size_t>* named = &kNone;
    // A sentence of eight bytes or more is tested against each pattern's ends as words first.
    const bool asWords = sentence.size() >= sizeof(uint64_t);
    uint64_t head = 0;
    uint64_t tail = 0;
    // Shorter sentences skip the eight-byte reads, which would run past them. A pattern ending in
    // eight bytes of words cannot fit them anyway, so only the others are tried.
    if (asWords) {
        std::memcpy(&head, sentence.data(), sizeof head);
        tail = LastBytes(sentence);
        // A slot's endings are distinct, so at most one equals tail. When none does, every pattern
        // filed by ending is ruled out.
        for (const Ending& ending : m_byLastBytes[EndingSlot(tail)])
            if (ending.lastBytes == tail)
                named = &ending.patterns;
    }
    // The two lists merged, the order above kept.
    for (size_t i = 0, j = 0; i < named->size() || j < m_others.size();) {
        // Takes the smaller index at the heads of the two lists, so patterns are tried in sorted
        // order and the first that fits wins.
        const size_t candidate =
            j == m_others.size() || (i < named->size() && (*named)[i] < m_others[j]) ? (*named)[i++] : m_others[j++];
        const Pattern& pattern = m_patterns[candidate];
        // head and tail hold zeros outside their masks, so masking the sentence's words compares
        // exactly up to eight bytes at each end.
        if (asWords && ((head & pattern.headMask) != pattern.head || (tail & pattern.tailMask) != pattern.tail))
            continue;
        // The fixed words at either end reject most patterns at once.
        const Piece& first = pattern.pieces.front();
        const Piece& last = pattern.pieces.back();
        if (first.type == Piece::Type::Words && !sentence.starts_with(first.words))
            continue;
        if (last.type == Piece::Type::Words && !sentence.ends_with(last.words))
            continue;
        // On success the values are those Matches set last, views into sentence.
        if (Matches(pattern.pieces, 0, sentence, match.values.data())) {
            match.sentence = pattern.sentence;
            match.kind = pattern.kind;
            match.valueCount = pattern.valueCount;
            return match;
        }
    }
    return std::nullopt;
}
