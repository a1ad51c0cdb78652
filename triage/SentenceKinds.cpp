#include "triage/SentenceKinds.h"

#include <algorithm>

#include "checks/common/ProblemSentences.h"
#include "triage/ReportLines.h"

SentenceKinds::SentenceKinds()
{
    for (const ProblemSentencePattern& sentence : ProblemSentencePatterns()) {
        Pattern pattern{sentence.kind, {}, 0};
        std::string words;
        auto endWords = [&] {
            if (!words.empty())
                pattern.pieces.push_back({Piece::Type::Words, words});
            pattern.fixedLength += words.size();
            words.clear();
        };
        for (const wchar_t* c = sentence.pattern; *c; ++c) {
            if (*c == L'%' && (c[1] == L's' || c[1] == L'd')) {
                endWords();
                pattern.pieces.push_back({c[1] == L's' ? Piece::Type::Text : Piece::Type::Number, {}});
                ++c;
            } else if (*c == L'%' && c[1] == L'%') {
                words += '%';
                ++c;
            } else {
                AppendUtf8(static_cast<char32_t>(*c), words);
            }
        }
        endWords();
        m_patterns.push_back(std::move(pattern));
    }
    // A pattern that ends in its own words is tried before one that ends in a value, which fits any ending.
    std::stable_sort(m_patterns.begin(), m_patterns.end(), [](const Pattern& a, const Pattern& b) {
        const bool aClosed = a.pieces.back().type == Piece::Type::Words;
        const bool bClosed = b.pieces.back().type == Piece::Type::Words;
        return aClosed != bClosed ? aClosed : a.fixedLength > b.fixedLength;
    });
    for (size_t byte = 0; byte < m_byFirstByte.size(); ++byte)
        for (size_t i = 0; i < m_patterns.size(); ++i) {
            const Piece& first = m_patterns[i].pieces.front();
            if (first.type != Piece::Type::Words || static_cast<unsigned char>(first.words.front()) == byte)
                m_byFirstByte[byte].push_back(i);
        }
}

bool SentenceKinds::Matches(const std::vector<Piece>& pieces, size_t piece, std::string_view text)
{
    if (piece == pieces.size())
        return text.empty();
    const Piece& here = pieces[piece];
    switch (here.type) {
    case Piece::Type::Words:
        return text.starts_with(here.words) && Matches(pieces, piece + 1, text.substr(here.words.size()));
    case Piece::Type::Number: {
        size_t digits = text.starts_with('-') ? 1 : 0;
        const size_t first = digits;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        return digits > first && Matches(pieces, piece + 1, text.substr(digits));
    }
    case Piece::Type::Text:
        if (piece + 1 == pieces.size())
            return true;
        // Any text up to a place where the rest fits; the next piece is fixed words or a number.
        if (pieces[piece + 1].type == Piece::Type::Words) {
            const std::string& next = pieces[piece + 1].words;
            // The last words of a pattern end the sentence.
            if (piece + 2 == pieces.size())
                return text.ends_with(next);
            for (size_t at = text.find(next); at != std::string_view::npos; at = text.find(next, at + 1))
                if (Matches(pieces, piece + 1, text.substr(at)))
                    return true;
            return false;
        }
        for (size_t at = 0; at <= text.size(); ++at)
            if (Matches(pieces, piece + 1, text.substr(at)))
                return true;
        return false;
    }
    return false;
}

std::optional<ProblemKind> SentenceKinds::KindOf(std::string_view sentence) const
{
    const size_t bucket = sentence.empty() ? 256 : static_cast<unsigned char>(sentence.front());
    for (size_t candidate : m_byFirstByte[bucket]) {
        const Pattern& pattern = m_patterns[candidate];
        // The fixed words at either end reject most patterns at once.
        const Piece& first = pattern.pieces.front();
        const Piece& last = pattern.pieces.back();
        if (first.type == Piece::Type::Words && !sentence.starts_with(first.words))
            continue;
        if (last.type == Piece::Type::Words && !sentence.ends_with(last.words))
            continue;
        if (Matches(pattern.pieces, 0, sentence))
            return pattern.kind;
    }
    return std::nullopt;
}
