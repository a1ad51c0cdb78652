// A support desk keeps files of any bytes. tarvik-triage's line reader must turn any of them into lines of
// well-formed UTF-8, none holding a line end, and its parser read those lines into reports, without failing; and
// both must hand over the very same lines, reports and identities whether a file's bytes come whole or in pieces
// of any size, and whether the reader and parser are new or have read a file before. The lines written again as
// UTF-16 after its mark, with CR LF, read back as the same lines and so as the same reports of the same
// identities. Each "Created on:" text read as a date is a real one: its fields those written, in digits, and its
// week the ISO week the C library gives.
//
// Input: a byte whose low three bits give the number of piece sizes less one (bit 3: the lines written again
// big-endian rather than little-endian; bit 4: an empty piece fed between pieces), the piece sizes (a byte each:
// below 0xF0 the size less one, from 0xF0 up that many 4 KiB less 0xEF), then the file's bytes.
#include "triage/CreatedDate.h"
#include "triage/ReportLines.h"
#include "triage/ReportParser.h"

#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {
struct Feeding {
    std::vector<size_t> pieceSizes;
    bool emptyPieces = false;
};

// The length of the well-formed UTF-8 character at text[at] and its value, or 0: read here apart from the line
// reader's own reading.
size_t CharacterAt(std::string_view text, size_t at, char32_t& value)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    value = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

// Every line handed over, each checked as it comes.
class LineRecorder : public LineSink {
public:
    explicit LineRecorder(LineSink* next = nullptr) : m_next(next) {}
    void Line(std::string_view line) override
    {
        Take(line);
        if (m_next)
            m_next->Line(line);
    }
    void Lines(const std::string_view* lines, size_t count) override
    {
        for (size_t i = 0; i < count; ++i)
            Take(lines[i]);
        if (m_next)
            m_next->Lines(lines, count);
    }
    std::vector<std::string> lines;

private:
    void Take(std::string_view line)
    {
        FUZZ_CHECK(line.find('\n') == std::string_view::npos);
        FUZZ_CHECK(!line.ends_with('\r'));
        char32_t value = 0;
        for (size_t at = 0; at < line.size();) {
            const size_t length = CharacterAt(line, at, value);
            FUZZ_CHECK(length > 0);
            at += length;
        }
        lines.emplace_back(line);
    }
    LineSink* m_next;
};

std::string Optional(const std::optional<std::string>& text)
{
    return text ? "\"" + *text + "\"" : "none";
}

// A report handed over, every field of it, with its identity.
class ReportRecorder : public ParsedReports {
public:
    void Report(const TriageReport& report, const ReportIdentity& identity) override
    {
        std::string text = std::string(StatusName(report.status)) + " " + std::to_string(identity.first) + " " +
                           std::to_string(identity.second) + "\ncreated " + Optional(report.created) + " windows " +
                           Optional(report.windows) + " simulator " + Optional(report.simulator) + " title " +
                           Optional(report.title) + " version " + Optional(report.version) + "\ndate ";
        text += report.date ? report.date->iso + " " + report.date->week : "none";
        text += "\nfound " + (report.problemsFound ? std::to_string(*report.problemsFound) : "none") + "\n";
        for (const ShownProblem& problem : report.problems)
            text += "problem " + std::to_string(problem.kind) + " " + problem.sentence + "\n";
        for (size_t slot = 0; slot < kKindSlots; ++slot)
            if (report.counts[slot])
                text += "count " + std::to_string(slot) + " " + std::to_string(report.counts[slot]) + "\n";
        for (const std::string& line : report.repairs)
            text += "repair " + line + "\n";
        reports.push_back(std::move(text));
        if (report.created)
            created.push_back(*report.created);
    }
    std::vector<std::string> reports;
    std::vector<std::string> created;
};

struct Reading {
    std::vector<std::string> lines;
    std::vector<std::string> reports;
    std::vector<std::string> created;
    bool operator==(const Reading&) const = default;
};

// A line reader and parser as tarvik-triage keeps them, reading one file after another.
class Desk {
public:
    Desk() : m_parser(Kinds(), m_reports), m_recorder(&m_parser), m_lines(m_recorder) {}

    Reading Read(std::string_view bytes, const Feeding& feeding)
    {
        size_t next = 0;
        for (size_t at = 0; at < bytes.size(); next = (next + 1) % feeding.pieceSizes.size()) {
            const size_t size = std::min(feeding.pieceSizes[next], bytes.size() - at);
            m_lines.Feed(bytes.substr(at, size));
            at += size;
            if (feeding.emptyPieces)
                m_lines.Feed({});
        }
        m_lines.Finish();
        m_parser.Finish();
        Reading reading{std::move(m_recorder.lines), std::move(m_reports.reports), std::move(m_reports.created)};
        m_recorder.lines.clear();
        m_reports.reports.clear();
        m_reports.created.clear();
        return reading;
    }

private:
    static const SentenceKinds& Kinds()
    {
        static const SentenceKinds kinds;
        return kinds;
    }
    ReportRecorder m_reports;
    ReportParser m_parser;
    LineRecorder m_recorder;
    ReportLines m_lines;
};

// The lines as a UTF-16 file after its mark, each ended by CR LF.
std::string AsUtf16(const std::vector<std::string>& lines, bool bigEndian)
{
    std::string bytes;
    const auto unit = [&](char32_t value) {
        const char low = static_cast<char>(value & 0xFF), high = static_cast<char>(value >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    unit(0xFEFF);
    for (const std::string& line : lines) {
        char32_t value = 0;
        for (size_t at = 0; at < line.size();) {
            at += CharacterAt(line, at, value);
            if (value >= 0x10000) {
                unit(0xD800 + ((value - 0x10000) >> 10));
                unit(0xDC00 + ((value - 0x10000) & 0x3FF));
            } else {
                unit(value);
            }
        }
        unit(U'\r');
        unit(U'\n');
    }
    return bytes;
}

int Number(std::string_view digits)
{
    int value = 0;
    for (const char c : digits) {
        FUZZ_CHECK(c >= '0' && c <= '9');
        value = value * 10 + (c - '0');
    }
    return value;
}

// The date read from a "Created on:" text, where it is one, against the text and the C library's calendar.
void CheckCreatedDate(const std::string& created)
{
    const std::optional<CreatedDate> date = ReadCreatedDate(created);
    if (!date)
        return;
    const std::string& iso = date->iso;
    FUZZ_CHECK(iso.size() == 19 && iso[4] == '-' && iso[7] == '-' && iso[10] == 'T' &&
               iso[13] == ':' && iso[16] == ':');
    FUZZ_CHECK(date->Month() == iso.substr(0, 7));
    const int year = Number(iso.substr(0, 4)), month = Number(iso.substr(5, 2));
    const int day = Number(iso.substr(8, 2)), hour = Number(iso.substr(11, 2));
    const int minute = Number(iso.substr(14, 2)), second = Number(iso.substr(17, 2));
    FUZZ_CHECK(year >= 1601 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 &&
               second <= 59);
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    // "on {weekday} {month} {DD}, {YYYY} at {HH:MM:SS}"
    FUZZ_CHECK(created.starts_with("on "));
    FUZZ_CHECK(created.ends_with(" " + std::string(kMonths[month - 1]) + " " + iso.substr(8, 2) + ", " +
                                 iso.substr(0, 4) + " at " + iso.substr(11)));

    // The ISO week of that day, as the C library counts it.
    std::tm noon = {};
    noon.tm_year = year - 1900;
    noon.tm_mon = month - 1;
    noon.tm_mday = day;
    noon.tm_hour = 12;
    const std::time_t time = timegm(&noon);
    std::tm normal = {};
    FUZZ_CHECK(gmtime_r(&time, &normal) != nullptr);
    // A day of the calendar: the C library moves February 30 on to March.
    FUZZ_CHECK(normal.tm_mon == month - 1 && normal.tm_mday == day);
    char week[32];
    FUZZ_CHECK(std::strftime(week, sizeof week, "%G %V", &normal) > 0);
    int weekYear = 0, weekNumber = 0;
    FUZZ_CHECK(std::sscanf(week, "%d %d", &weekYear, &weekNumber) == 2);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%04d-W%02d", weekYear, weekNumber);
    FUZZ_CHECK(date->week == expected);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t sizes = (data[0] & 7u) + 1;
    if (size < 1 + sizes)
        return 0;
    Feeding pieces;
    for (size_t i = 0; i < sizes; ++i) {
        const uint8_t value = data[1 + i];
        pieces.pieceSizes.push_back(value < 0xF0 ? value + size_t{1} : (value - size_t{0xEF}) * 4096);
    }
    pieces.emptyPieces = (data[0] & 0x10) != 0;
    const bool bigEndian = (data[0] & 0x08) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + sizes, size - 1 - sizes);
    const Feeding whole{{bytes.size() + 1}, false};

    const Reading once = Desk().Read(bytes, whole);
    Desk desk;
    FUZZ_CHECK(desk.Read(bytes, pieces) == once);
    // The same reader and parser again, their memory kept from the file before.
    FUZZ_CHECK(desk.Read(bytes, whole) == once);

    // A UTF-16 re-save of the same lines holds the same reports, of the same identities.
    FUZZ_CHECK(Desk().Read(AsUtf16(once.lines, bigEndian), pieces) == once);

    for (const std::string& created : once.created)
        CheckCreatedDate(created);
    return 0;
}
