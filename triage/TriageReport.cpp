/*
 * Names report statuses and kind slots, sums a report's counts without wrapping, and turns a
 * TriageReport into bytes and back. AppendSerialized writes each field in a fixed order as
 * variable-length numbers and length-prefixed texts, marking absent ones with kAbsent. Deserialize
 * reads them in that same order through Reader and checks each status, kind and length against its
 * range. It fails unless every byte is used, and a failed read leaves the report partly filled.
 */
#include "triage/TriageReport.h"

#include <algorithm>

#include "checks/common/ProblemSentences.h"

const char* StatusName(ReportStatus status)
{
    switch (status) {
    case ReportStatus::Complete:
        return "complete";
    case ReportStatus::Truncated:
        return "truncated";
    case ReportStatus::NoSupportChecks:
        return "no-support-checks";
    case ReportStatus::Damaged:
        return "damaged";
    }
    // Reached only for a value outside the four named statuses.
    return "no-support-checks";
}

const char* KindSlotId(size_t slot)
{
    // kUnknownKind, and any slot beyond it, is written as "unknown".
    return slot < kProblemKindCount ? ProblemKindId(static_cast<ProblemKind>(slot)) : "unknown";
}

uint64_t TriageReport::CountedProblems() const
{
    uint64_t total = 0;
    // Example: the largest value plus 5 stays the largest value instead of wrapping to 4.
    for (uint64_t count : counts)
        AddSaturating(total, count);
    return total;
}

namespace {
// A number in seven bits a byte, the lowest first, each byte but the last with its high bit set: most numbers
// here are lengths and kinds that take one byte.
void PutNumber(uint64_t value, std::string& bytes)
{
    // Ten bytes hold any 64-bit value at seven bits each, and kAbsent takes all ten. Example: 300
    // is written as 0xAC then 0x02, its low seven bits 44 with the high bit set, then 300 shifted
    // right by seven, 2.
    char raw[10];
    size_t used = 0;
    for (; value >= 0x80; value >>= 7)
        raw[used++] = static_cast<char>(value | 0x80);
    raw[used++] = static_cast<char>(value);
    bytes.append(raw, used);
}

void PutText(std::string_view text, std::string& bytes)
{
    PutNumber(text.size(), bytes);
    bytes.append(text);
}

// A missing value is written as an impossible length.
constexpr uint64_t kAbsent = ~uint64_t{0};
// Days before 1970 (to 1601) are written above 0 by this much.
constexpr long long kDayOffset = 1 << 20;

void PutOptional(const std::optional<std::string>& text, std::string& bytes)
{
    if (text)
        PutText(*text, bytes);
    else
        PutNumber(kAbsent, bytes);
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    bool Number(uint64_t& value)
    {
        value = 0;
        // Reads at most ten bytes. A number cut off by the end of the bytes, or whose tenth byte
        // still has its high bit set, fails and consumes nothing.
        for (size_t i = 0; i < m_bytes.size() && i < 10; ++i) {
            const auto byte = static_cast<unsigned char>(m_bytes[i]);
            value |= static_cast<uint64_t>(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80)) {
                m_bytes.remove_prefix(i + 1);
                return true;
            }
        }
        return false;
    }
    // A text after its length, or the mark of an absent one.
    bool MaybeText(std::string& text, bool& present)
    {
        uint64_t length = 0;
        if (!Number(length))
            return false;
        present = length != kAbsent;
        if (!present)
            return true;
        // A length beyond the bytes left fails instead of reading past them.
        if (length > m_bytes.size())
            return false;
        text.assign(m_bytes.substr(0, static_cast<size_t>(length)));
        m_bytes.remove_prefix(static_cast<size_t>(length));
        return true;
    }
    bool Text(std::string& text)
    {
        bool present = false;
        return MaybeText(text, present) && present;
    }
    // Read into the text already there, if any, so that its memory serves again.
    bool Optional(std::optional<std::string>& text)
    {
        if (!text)
            text.emplace();
        bool present = false;
        if (!MaybeText(*text, present))
            return false;
        if (!present)
            text.reset();
        return true;
    }
    bool AtEnd() const { return m_bytes.empty(); }

private:
    std::string_view m_bytes;
};
} // namespace

void AppendSerialized(const TriageReport& report, std::string& bytes)
{
    PutNumber(static_cast<uint64_t>(report.status), bytes);
    PutOptional(report.created, bytes);
    // An absent date is a single kAbsent where the iso text's length would stand, which
    // Deserialize's MaybeText reads as no date.
    if (report.date) {
        PutText(report.date->iso, bytes);
        PutText(report.date->week, bytes);
        PutNumber(static_cast<uint64_t>(report.date->day + kDayOffset), bytes);
    } else {
        PutNumber(kAbsent, bytes);
    }
    PutOptional(report.windows, bytes);
    PutOptional(report.simulator, bytes);
    PutOptional(report.title, bytes);
    PutOptional(report.version, bytes);
    PutNumber(report.problemsFound ? *report.problemsFound : kAbsent, bytes);
    // The kinds counted, each with its count: most reports name few of them.
    PutNumber(static_cast<uint64_t>(std::count_if(report.counts.begin(), report.counts.end(),
                                                  [](uint64_t count) { return count != 0; })),
              bytes);
    // Kinds and counts go as pairs, each kind once, in increasing order.
    for (size_t kind = 0; kind < report.counts.size(); ++kind)
        if (report.counts[kind]) {
            PutNumber(kind, bytes);
            PutNumber(report.counts[kind], bytes);
        }
    PutNumber(report.problems.size(), bytes);
    for (const ShownProblem& problem : report.problems) {
        PutNumber(problem.kind, bytes);
        PutText(problem.sentence, bytes);
        PutText(problem.signature, bytes);
    }
    PutNumber(report.repairs.size(), bytes);
    for (const std::string& line : report.repairs)
        PutText(line, bytes);
}

bool Deserialize(std::string_view bytes, TriageReport& report)
{
    Reader in(bytes);
    uint64_t status = 0;
    uint64_t found = 0;
    uint64_t problems = 0;
    // Fields are read back in the order AppendSerialized writes them, and any failed or
    // out-of-range read returns false at once.
    if (!in.Number(status) || status >= kStatusCount)
        return false;
    report.status = static_cast<ReportStatus>(status);
    // The date is filled in place so an existing date's texts keep their memory, then dropped when
    // the report had none.
    if (!report.date)
        report.date.emplace();
    bool dated = false;
    uint64_t day = 0;
    if (!in.Optional(report.created) || !in.MaybeText(report.date->iso, dated) ||
        (dated && (!in.Text(report.date->week) || !in.Number(day) || day > 2 * kDayOffset)))
        return false;
    // Example: a stored 1048576 gives day 0, and a stored 1000 gives -1047576; the bound above
    // keeps days within plus or minus kDayOffset.
    report.date->day = static_cast<long long>(day) - kDayOffset;
    if (!dated)
        report.date.reset();
    if (!in.Optional(report.windows) || !in.Optional(report.simulator) || !in.Optional(report.title) ||
        !in.Optional(report.version) || !in.Number(found))
        return false;
    report.problemsFound = found == kAbsent ? std::nullopt : std::optional<uint64_t>(found);
    uint64_t counted = 0;
    if (!in.Number(counted) || counted > report.counts.size())
        return false;
    // Kinds not listed stay zero, and a kind listed twice keeps its later count.
    report.counts.fill(0);
    for (uint64_t i = 0; i < counted; ++i) {
        uint64_t kind = 0;
        if (!in.Number(kind) || kind >= report.counts.size() || !in.Number(report.counts[kind]))
            return false;
    }
    // Each problem takes at least three bytes, so a larger count is rejected before it can ask for
    // a huge resize.
    if (!in.Number(problems) || problems > bytes.size())
        return false;
    report.problems.resize(static_cast<size_t>(problems));
    for (ShownProblem& problem : report.problems) {
        uint64_t kind = 0;
        if (!in.Number(kind) || kind >= kKindSlots || !in.Text(problem.sentence) || !in.Text(problem.signature))
            return false;
        problem.kind = static_cast<size_t>(kind);
    }
    uint64_t repairs = 0;
    // Each repair line takes at least one byte, so the same bound holds.
    if (!in.Number(repairs) || repairs > bytes.size())
        return false;
    report.repairs.resize(static_cast<size_t>(repairs));
    for (std::string& line : report.repairs)
        if (!in.Text(line))
            return false;
    // Bytes left over mean the record is not one report, and the read fails.
    return in.AtEnd();
}
