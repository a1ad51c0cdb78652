#include "triage/ReportParser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "core/Utf8.h"
#include "triage/ProblemSignatures.h"

namespace {
constexpr std::string_view kReportStart = "Test Data Report";
constexpr std::string_view kCreated = "Created on: ";
constexpr std::string_view kWindows = "Operating System:";
constexpr std::string_view kSimulator = "Simulator Platform:";
constexpr std::string_view kTitle = "Software data for the ";
constexpr std::string_view kListPath = "Path to dll.xml file: ";
constexpr std::string_view kLoaderListStart = "CONTENTS OF DLL.XML-";
constexpr std::string_view kLoaderListEnd = "END CONTENTS OF DLL.XML";
constexpr std::string_view kSupportChecks = "SUPPORT CHECKS";
constexpr std::string_view kProblemsFound = "Problems found: ";
constexpr std::string_view kWrittenBy = "Written by Tarvik ";
constexpr std::string_view kBlockRule = "------------------------";
constexpr std::string_view kRepairs = "REPAIRS ";
constexpr std::string_view kMore = "... and ";
constexpr std::string_view kMoreEnd = " more like these";

// starts_with, its length and first two bytes tested here: most lines differ there, before a call to compare
// the rest. Every prefix looked for has two bytes or more.
bool Begins(std::string_view line, std::string_view prefix)
{
    return line.size() >= prefix.size() && line[0] == prefix[0] && line[1] == prefix[1] && line.starts_with(prefix);
}

// A line of stars only, told by its first byte before the rest is read.
bool IsStars(std::string_view line)
{
    return !line.empty() && line.front() == '*' && line.find_first_not_of('*') == std::string_view::npos;
}

constexpr size_t kHeldRule = ~size_t{0};

// The first bytes of the lines the dll.xml's lines, the body and the support details look for (a separator's
// and a report's start among them): a line that begins otherwise only joins the report's identity.
using FirstBytes = std::array<bool, 256>;
constexpr FirstBytes LookedFor(std::string_view firsts)
{
    FirstBytes table = {};
    for (char c : firsts)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr FirstBytes kListLooksFor = LookedFor("TE*");
constexpr FirstBytes kBodyLooksFor = LookedFor("TCOSP*-");
constexpr FirstBytes kDetailsLookFor = LookedFor("TWP*-");

// A held-back line again from what was kept of it: a blank line, the block rule or a line of stars.
std::string HeldBackLine(size_t length)
{
    if (length == 0)
        return {};
    if (length == kHeldRule)
        return std::string(kBlockRule);
    return std::string(length, '*');
}

// A count as the 32-bit program writes one: decimal digits alone, no sign, no zero before the first digit,
// within 32 bits.
bool ReadCount(std::string_view text, uint64_t& value)
{
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text.front() == '0') ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value <= 0xFFFFFFFFu;
}

// The 128-bit product of two words, its halves folded into one: the mixing step of the identity hash, sixteen
// bytes a step.
uint64_t FoldedProduct(uint64_t a, uint64_t b)
{
#if defined(__SIZEOF_INT128__)
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
#else
    // 32-bit targets have no 128-bit type: the same product from four 32-bit ones.
    const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32, bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow, highHigh = aHigh * bHigh;
    const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
    const uint64_t low = (lowLow & 0xFFFFFFFFu) | (middle << 32);
    const uint64_t high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
    return low ^ high;
#endif
}

uint64_t Load64(const char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

uint64_t Load32(const char* bytes)
{
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Each constant's low byte is 0xFF, which UTF-8 text never holds, so that no word of text cancels one.
constexpr uint64_t HashConstant(int i)
{
    constexpr uint64_t kConstants[5] = {0xa0761d6478bd642full, 0xe7037ed1a0b428dbull, 0x8ebc6af09c88c6e3ull,
                                        0x589965cc75374cc3ull, 0x1d8e4e27c47d124full};
    return kConstants[i] | 0xFF;
}
} // namespace

inline void ReportParser::HashLine(std::string_view line)
{
    const char* bytes = line.data();
    size_t left = line.size();
    uint64_t hash = m_hashFirst;
    for (; left >= 16; bytes += 16, left -= 16)
        hash = FoldedProduct(Load64(bytes) ^ hash ^ HashConstant(0), Load64(bytes + 8) ^ HashConstant(1));
    // The last 0 to 15 bytes in two words that together hold each of them, overlapping where they are fewer
    // than 16: beside the line's length they stand for those bytes alone.
    uint64_t a = 0;
    uint64_t b = 0;
    if (left >= 8) {
        a = Load64(bytes);
        b = Load64(bytes + left - 8);
    } else if (left >= 4) {
        a = Load32(bytes) | Load32(bytes + left - 4) << 32;
    } else if (left > 0) {
        a = static_cast<uint64_t>(static_cast<unsigned char>(bytes[0])) << 16 |
            static_cast<uint64_t>(static_cast<unsigned char>(bytes[left / 2])) << 8 |
            static_cast<unsigned char>(bytes[left - 1]);
    }
    // The length ends each line, so that lines never run into each other.
    const uint64_t length = line.size();
    m_hashFirst = FoldedProduct(a ^ hash ^ HashConstant(2), b ^ length ^ HashConstant(3));
    // The second half is the lines' hashes summed another way: an identity is one 64-bit hash of the text, and
    // the second half parts two texts in the rare case where it meets another's.
    m_hashSecond = (m_hashSecond ^ m_hashFirst) * HashConstant(4) + length;
}

void ReportParser::Begin()
{
    End();
    m_open = true;
    m_part = Part::Body;
    Recycle();
    m_valueNext = nullptr;
    m_lastKind = kUnknownKind;
    m_heldBack.clear();
    m_heldBackRule = false;
    m_keptText = 0;
    m_problemsLineMet = false;
    m_damaged = false;
    m_hashFirst = 0x243F6A8885A308D3ull;
    m_hashSecond = 0x13198A2E03707344ull;
}

void ReportParser::End()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_damaged)
        m_report.status = ReportStatus::Damaged;
    if (m_report.created)
        m_report.date = ReadCreatedDate(*m_report.created);
    m_reports.Report(m_report, ReportIdentity{m_hashFirst, m_hashSecond});
}

void ReportParser::Finish()
{
    End();
    m_part = Part::Body;
    m_valueNext = nullptr;
    m_lastWasBlank = false;
    m_lastWasStars = false;
    m_beforeLastWasStars = false;
    m_afterListPath = false;
}

void ReportParser::Recycle()
{
    const auto keep = [&](std::string& text) { m_spareTexts.push_back(std::move(text)); };
    for (std::optional<std::string>* text :
         {&m_report.created, &m_report.windows, &m_report.simulator, &m_report.title, &m_report.version})
        if (*text) {
            keep(**text);
            text->reset();
        }
    for (ShownProblem& problem : m_report.problems) {
        keep(problem.sentence);
        keep(problem.signature);
    }
    m_report.problems.clear();
    for (std::string& line : m_report.repairs)
        keep(line);
    m_report.repairs.clear();
    m_report.status = ReportStatus::NoSupportChecks;
    m_report.date.reset();
    m_report.problemsFound.reset();
    m_report.counts.fill(0);
}

std::string ReportParser::Value(std::string_view text)
{
    return Text(Utf8PrefixWithin(text, kLongestValue));
}

bool ReportParser::Keeps(size_t length)
{
    if (length > kKeptTextBudget - m_keptText)
        return false;
    m_keptText += length;
    return true;
}

bool ReportParser::ReadWrittenCount(std::string_view text, uint64_t& value)
{
    if (ReadCount(text, value))
        return true;
    m_damaged = true;
    return false;
}

std::string ReportParser::Text(std::string_view text)
{
    if (m_spareTexts.empty())
        return std::string(text);
    std::string spare = std::move(m_spareTexts.back());
    m_spareTexts.pop_back();
    spare.assign(text);
    return spare;
}

void ReportParser::ReadProblemLine(std::string_view line)
{
    if (line.empty()) {
        m_part = Part::SupportDetails;
        return;
    }
    if (!Begins(line, "- "))
        return;
    line.remove_prefix(2);
    uint64_t more = 0;
    if (Begins(line, kMore) && line.size() >= kMore.size() + kMoreEnd.size() && line.ends_with(kMoreEnd)) {
        // The rest of the kind shown last.
        if (ReadWrittenCount(line.substr(kMore.size(), line.size() - kMore.size() - kMoreEnd.size()), more))
            AddSaturating(m_report.counts[m_lastKind], more);
        return;
    }
    const std::optional<SentenceKinds::Match> match = m_kinds.MatchOf(line);
    m_lastKind = match ? static_cast<size_t>(match->kind) : kUnknownKind;
    AddSaturating(m_report.counts[m_lastKind], 1);
    if (Keeps(line.size())) {
        std::string signature = Text({});
        if (match)
            AppendProblemSignature(*match, signature);
        else
            signature = kUnknownSignature;
        m_report.problems.push_back({m_lastKind, Text(line), std::move(signature)});
    }
}

inline bool ReportParser::IsOrdinary(std::string_view line) const
{
    if (line.empty() || !m_open)
        return false;
    const auto first = static_cast<unsigned char>(line.front());
    switch (m_part) {
    case Part::LoaderList:
        return !kListLooksFor[first];
    case Part::Body:
        return !kBodyLooksFor[first] && m_heldBack.empty() && !m_valueNext;
    case Part::SupportDetails:
        return !kDetailsLookFor[first] && m_heldBack.empty() && !m_valueNext;
    case Part::Problems:
    case Part::Repairs:
        break;
    }
    return false;
}

inline void ReportParser::PassOrdinary(std::string_view line)
{
    m_beforeLastWasStars = m_lastWasStars;
    m_lastWasStars = false;
    m_lastWasBlank = false;
    m_afterListPath = false;
    HashLine(line);
}

void ReportParser::Line(std::string_view line)
{
    if (IsOrdinary(line))
        PassOrdinary(line);
    else
        ReadLookedFor(line);
}

void ReportParser::Lines(const std::string_view* lines, size_t count)
{
    // Named, so that each call is direct rather than through the virtual table, and is made inline here.
    for (size_t i = 0; i < count; ++i)
        ReportParser::Line(lines[i]);
}

void ReportParser::ReadLookedFor(std::string_view line)
{
    // Within the dll.xml's lines only the list's end, or a report appended after a report cut short there, counts.
    const bool afterSeparator = m_lastWasBlank && m_beforeLastWasStars;
    m_beforeLastWasStars = m_lastWasStars;
    m_lastWasStars = IsStars(line);
    m_lastWasBlank = line.empty();
    const bool separator = m_lastWasBlank || m_lastWasStars || line == kBlockRule;
    if (line == kReportStart && (m_part != Part::LoaderList || afterSeparator)) {
        Begin();
        HashLine(line);
        return;
    }
    if (!m_open)
        return;
    if (m_part == Part::LoaderList) {
        if (line == kLoaderListEnd)
            m_part = Part::Body;
        HashLine(line);
        return;
    }
    if (m_part == Part::Repairs) {
        if (!separator && Keeps(line.size()))
            m_report.repairs.push_back(Text(line));
        return;
    }
    if (separator) {
        const bool rule = line == kBlockRule;
        m_heldBack.push_back(rule ? kHeldRule : line.size());
        m_heldBackRule = m_heldBackRule || rule;
        return;
    }
    // A REPAIRS block follows the finished support checks under its rule.
    if (Begins(line, kRepairs) && m_report.status == ReportStatus::Complete && m_heldBackRule) {
        m_part = Part::Repairs;
        if (Keeps(line.size()))
            m_report.repairs.push_back(Text(line));
        return;
    }
    for (size_t held : m_heldBack) {
        HashLine(HeldBackLine(held));
        if (m_part == Part::Problems && held == 0)
            m_part = Part::SupportDetails;
    }
    m_heldBack.clear();
    m_heldBackRule = false;
    HashLine(line);
    const bool afterListPath = m_afterListPath;
    m_afterListPath = false;

    if (m_valueNext) {
        if (!*m_valueNext)
            m_valueNext->emplace(Value(line));
        m_valueNext = nullptr;
        return;
    }
    if (m_part == Part::Problems) {
        ReadProblemLine(line);
        return;
    }
    if (m_part == Part::SupportDetails) {
        uint64_t found = 0;
        if (Begins(line, kWrittenBy)) {
            m_report.version.emplace(Value(line.substr(kWrittenBy.size())));
            m_report.status = ReportStatus::Complete;
        } else if (!m_problemsLineMet && Begins(line, kProblemsFound)) {
            // A count that is not one still opens the problems, which are read and counted.
            m_problemsLineMet = true;
            if (ReadWrittenCount(line.substr(kProblemsFound.size()), found))
                m_report.problemsFound = found;
            m_part = Part::Problems;
        }
        return;
    }
    if (Begins(line, kCreated) && !m_report.created) {
        m_report.created.emplace(Value(line.substr(kCreated.size())));
    } else if (line == kWindows) {
        m_valueNext = &m_report.windows;
    } else if (line == kSimulator) {
        m_valueNext = &m_report.simulator;
    } else if (Begins(line, kTitle) && !m_report.title) {
        m_report.title.emplace(Value(line.substr(kTitle.size())));
    } else if (Begins(line, kListPath)) {
        m_afterListPath = true;
    } else if (Begins(line, kLoaderListStart) && afterListPath) {
        m_part = Part::LoaderList;
    } else if (line == kSupportChecks) {
        m_report.status = ReportStatus::Truncated;
        m_part = Part::SupportDetails;
    }
}
