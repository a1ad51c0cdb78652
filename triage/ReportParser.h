#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "triage/ReportLines.h"
#include "triage/SentenceKinds.h"
#include "triage/TriageReport.h"

// Receives each report of a file as its last line is read.
class ParsedReports {
public:
    virtual ~ParsedReports() = default;
    virtual void Report(const TriageReport& report, const ReportIdentity& identity) = 0;
};

// Reads a file's lines into its reports, in one pass: a report begins at its line "Test Data Report" and runs
// to the next one or the end of the file, the REPAIRS blocks after it included. The lines of its dll.xml are
// the list's, never the report's own. A report's identity is drawn from its text up to the REPAIRS blocks,
// so a copy saved before a repair is the same report.
// What a report keeps is bounded whatever its file holds: each value its first kLongestValue bytes, its problem
// sentences and REPAIRS lines together kKeptTextBudget bytes, past which sentences are counted by kind only.
class ReportParser : public LineSink {
public:
    // A value Tarvik writes (a date, a simulator's, title's or Windows' name, a version) is far shorter.
    static constexpr size_t kLongestValue = size_t{4} * 1024;
    // Room for every sentence a report shows: at most ten of each kind, each at most 4,096 characters.
    static constexpr size_t kKeptTextBudget = size_t{256} * 1024;

    ReportParser(const SentenceKinds& kinds, ParsedReports& reports) : m_kinds(kinds), m_reports(reports) {}
    void Line(std::string_view line) override;
    void Lines(const std::string_view* lines, size_t count) override;
    // Hands over the report still open at the end of the file; the parser may then read another file.
    void Finish();

private:
    enum class Part { Body, LoaderList, Problems, SupportDetails, Repairs };

    void Begin();
    void End();
    void HashLine(std::string_view line);
    // Whether the line only joins the report's identity: a line of an open report's dll.xml, body or support
    // details that begins as none of the lines looked for there begins, with nothing held back before it and no
    // value awaited.
    bool IsOrdinary(std::string_view line) const;
    void PassOrdinary(std::string_view line);
    // Any other line: one looked for, a separator, or a line of the problems or the REPAIRS blocks.
    void ReadLookedFor(std::string_view line);
    void ReadProblemLine(std::string_view line);
    // Empties the report, keeping its texts' memory for the next one's.
    void Recycle();
    std::string Text(std::string_view text);
    // A value's text, cut to kLongestValue.
    std::string Value(std::string_view text);
    // Whether a sentence or REPAIRS line of this length still fits the report's budget, which it then takes.
    bool Keeps(size_t length);
    // A count as Tarvik writes it, else the report is marked damaged.
    bool ReadWrittenCount(std::string_view text, uint64_t& value);

    const SentenceKinds& m_kinds;
    ParsedReports& m_reports;
    bool m_open = false;
    Part m_part = Part::Body;
    TriageReport m_report;
    std::vector<std::string> m_spareTexts;
    // The value lines that follow "Operating System:" and "Simulator Platform:".
    std::optional<std::string>* m_valueNext = nullptr;
    size_t m_lastKind = kUnknownKind;
    size_t m_keptText = 0;
    bool m_problemsLineMet = false;
    bool m_damaged = false;
    // Blank and separator lines held back until a line of the report follows: those that end a report belong
    // to the next one or to a REPAIRS block, never to its identity.
    // Each as its length (a blank line 0, a line of stars its length), the block rule as the largest number.
    std::vector<size_t> m_heldBack;
    bool m_heldBackRule = false;
    bool m_afterListPath = false;
    bool m_lastWasBlank = false;
    bool m_lastWasStars = false;
    bool m_beforeLastWasStars = false;
    uint64_t m_hashFirst = 0;
    uint64_t m_hashSecond = 0;
};
