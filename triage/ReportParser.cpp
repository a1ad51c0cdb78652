#include "triage/ReportParser.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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

bool IsSeparator(std::string_view line)
{
    return line.empty() || line == kBlockRule || line.find_first_not_of('*') == std::string_view::npos;
}

constexpr size_t kHeldRule = ~size_t{0};

// A held-back line again from what was kept of it: a blank line, the block rule or a line of stars.
std::string HeldBackLine(size_t length)
{
    if (length == 0)
        return {};
    if (length == kHeldRule)
        return std::string(kBlockRule);
    return std::string(length, '*');
}

bool ReadCount(std::string_view text, uint64_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A 64-bit mix a word at a time; two of them with different seeds name a report's text.
uint64_t Mix(uint64_t hash, uint64_t word, uint64_t multiplier)
{
    hash ^= word;
    hash *= multiplier;
    return hash ^ (hash >> 29);
}
} // namespace

void ReportParser::HashLine(std::string_view line)
{
    constexpr uint64_t kFirst = 0x9E3779B97F4A7C15ull;
    constexpr uint64_t kSecond = 0xC2B2AE3D27D4EB4Full;
    size_t i = 0;
    for (; i + 8 <= line.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, line.data() + i, 8);
        m_hashFirst = Mix(m_hashFirst, word, kFirst);
        m_hashSecond = Mix(m_hashSecond, word, kSecond);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, line.data() + i, line.size() - i);
    // The length ends each line, so that lines never run into each other.
    tail ^= static_cast<uint64_t>(line.size()) << 56;
    m_hashFirst = Mix(m_hashFirst, tail, kFirst);
    m_hashSecond = Mix(m_hashSecond, tail ^ 0x5555, kSecond);
}

void ReportParser::Begin()
{
    End();
    m_open = true;
    m_part = Part::Body;
    m_report = TriageReport();
    m_valueNext = nullptr;
    m_lastKind = kUnknownKind;
    m_heldBack.clear();
    m_heldBackRule = false;
    m_hashFirst = 0x243F6A8885A308D3ull;
    m_hashSecond = 0x13198A2E03707344ull;
}

void ReportParser::End()
{
    if (!m_open)
        return;
    m_open = false;
    m_reports.Report(std::move(m_report), ReportIdentity{m_hashFirst, m_hashSecond});
}

void ReportParser::Finish()
{
    End();
}

void ReportParser::ReadProblemLine(std::string_view line)
{
    if (line.empty()) {
        m_part = Part::SupportDetails;
        return;
    }
    if (!line.starts_with("- "))
        return;
    line.remove_prefix(2);
    uint64_t more = 0;
    if (line.starts_with(kMore) && line.ends_with(kMoreEnd) &&
        ReadCount(line.substr(kMore.size(), line.size() - kMore.size() - kMoreEnd.size()), more)) {
        // The rest of the kind shown last.
        m_report.counts[m_lastKind] += more;
        return;
    }
    const std::optional<ProblemKind> kind = m_kinds.KindOf(line);
    m_lastKind = kind ? static_cast<size_t>(*kind) : kUnknownKind;
    ++m_report.counts[m_lastKind];
    m_report.problems.push_back({m_lastKind, std::string(line)});
}

void ReportParser::Line(std::string_view line)
{
    // Within the dll.xml's lines only the list's end, or a report appended after a report cut short there, counts.
    const bool afterSeparator = m_lastWasBlank && m_beforeLastWasStars;
    m_beforeLastWasStars = m_lastWasStars;
    m_lastWasStars = !line.empty() && line.find_first_not_of('*') == std::string_view::npos;
    m_lastWasBlank = line.empty();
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
        if (!IsSeparator(line))
            m_report.repairs.emplace_back(line);
        return;
    }
    if (IsSeparator(line)) {
        const bool rule = line == kBlockRule;
        m_heldBack.push_back(rule ? kHeldRule : line.size());
        m_heldBackRule = m_heldBackRule || rule;
        return;
    }
    // A REPAIRS block follows the finished support checks under its rule.
    if (line.starts_with(kRepairs) && m_report.status == ReportStatus::Complete && m_heldBackRule) {
        m_part = Part::Repairs;
        m_report.repairs.emplace_back(line);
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
            m_valueNext->emplace(line);
        m_valueNext = nullptr;
        return;
    }
    if (m_part == Part::Problems) {
        ReadProblemLine(line);
        return;
    }
    if (m_part == Part::SupportDetails) {
        uint64_t found = 0;
        if (line.starts_with(kWrittenBy)) {
            m_report.version.emplace(line.substr(kWrittenBy.size()));
            m_report.status = ReportStatus::Complete;
        } else if (!m_report.problemsFound && line.starts_with(kProblemsFound) &&
                   ReadCount(line.substr(kProblemsFound.size()), found)) {
            m_report.problemsFound = found;
            m_part = Part::Problems;
        }
        return;
    }
    if (line.starts_with(kCreated) && !m_report.created) {
        m_report.created.emplace(line.substr(kCreated.size()));
    } else if (line == kWindows) {
        m_valueNext = &m_report.windows;
    } else if (line == kSimulator) {
        m_valueNext = &m_report.simulator;
    } else if (line.starts_with(kTitle) && !m_report.title) {
        m_report.title.emplace(line.substr(kTitle.size()));
    } else if (line.starts_with(kListPath)) {
        m_afterListPath = true;
    } else if (line.starts_with(kLoaderListStart) && afterListPath) {
        m_part = Part::LoaderList;
    } else if (line == kSupportChecks) {
        m_report.status = ReportStatus::Truncated;
        m_part = Part::SupportDetails;
    }
}
