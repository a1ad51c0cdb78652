/*
 * Runs the triage over a scratch folder of composed reports and checks its outputs and summary.
 * SetUp lays one folder with the same report in three encodings and line ends, a second report
 * with repairs, a cut report, an older report without checks, and files holding no report. Run
 * hands that folder to RunTriage with all three outputs written beside it, keeps the sheet and
 * page in members, removes every output, and returns the JSON lines. The tests then check which
 * reports were found, which problems were counted, how names are escaped, and that spilling
 * reports to disk changes no output.
 */
#include "triage/TriageRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "report/ReportEncoding.h"
#include "tests/core/triage/DeskFolder.h"
#include "tests/core/triage/DeskReports.h"

namespace fs = std::filesystem;

namespace {
using desk::Lay;
using desk::Read;

// Appended after the second report in DataReport.txt; its three non-blank lines are expected as
// that report's "repairs" array.
const wchar_t* const kRepairs = L"\n\n------------------------\n\nREPAIRS on Friday December 11, 2026 at 10:00:00\n\n"
                                L"- Cleared the flag 0x40000 of the WinTrust Software Publishing State: it was 0x63c00 "
                                L"and is now 0x23c00.\n\nProblems found after the repairs: 0\n";
// The third report's title, with a formula and markup; SetUp widens it char by char, which works
// because every byte is ASCII.
const char* const kHostileTitle = "=HYPERLINK(\"http://x\")<script>alert(1)</script>";

std::string Utf8(const std::wstring& text)
{
    return EncodeReportText(text, ReportEncoding::Utf8);
}

// Drops every '\r', so a CRLF report reads with LF line ends only.
std::string WithLf(std::string bytes)
{
    std::string lf;
    for (char c : bytes)
        if (c != '\r')
            lf += c;
    return lf;
}

std::string Utf16Le(const std::wstring& text)
{
    // Notepad's "Unicode": the mark, then each character of these reports as one little-endian unit.
    std::string bytes = "\xFF\xFE";
    std::wstring crlf;
    for (wchar_t c : text) {
        // Each "\n" becomes "\r\n" before encoding, so the file has CRLF line ends too.
        if (c == L'\n')
            crlf += L'\r';
        crlf += c;
    }
    for (wchar_t c : crlf) {
        // Low byte first: L'A' (0x41) is written as 0x41 0x00.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// getline drops the final '\n' without adding an empty line, so four reports give exactly four
// lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Searching again from one past each match counts overlapping matches: "aa" occurs 3 times in
    // "aaaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class TriageRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The random seed and the fixture's address make each test's folder its own; remove_all
        // clears what an earlier run may have left.
        m_desk = fs::temp_directory_path() /
                 ("triage-desk-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::remove_all(m_desk);
        const SupportFacts troubled = desk::TroubledFacts();
        const std::wstring first =
            desk::ComposedReport(troubled, L"on Thursday December 10, 2026 at 09:00:00", L"Morvane Z-14 Serrin");
        SupportFacts healthy = HealthyFacts();
        healthy.toolVersion = L"1.0.0.0";
        const std::wstring second =
            desk::ComposedReport(healthy, L"on Friday December 11, 2026 at 09:30:00", L"Morvane Z-14 Serrin", true);
        std::wstring hostileTitle;
        for (const char* c = kHostileTitle; *c; ++c)
            hostileTitle += static_cast<wchar_t>(*c);
        const std::wstring third =
            desk::ComposedReport(troubled, L"on Saturday December 12, 2026 at 08:00:00", hostileTitle);
        // The first report cut before its SUPPORT CHECKS section, which is expected as status
        // "no-support-checks".
        const std::wstring older = first.substr(0, first.find(L"\n\n------------------------\n\nSUPPORT CHECKS"));

        // Two reports in one file: the first is report 1 and the second is report 2, with kRepairs
        // after it.
        Lay(m_desk / "DataReport.txt", std::string(kUtf8ByteOrderMark) + Utf8(first + second + kRepairs));
        // Re_ ticket and DataReport (3) hold the first report again, so it is read once and met in
        // three places.
        Lay(m_desk / "Re_ ticket 4411 - DataReport.txt", Utf16Le(first));
        Lay(m_desk / "sub" / "DataReport (3).txt", WithLf(EncodeReportText(first, ReportEncoding::EightBit)));
        Lay(m_desk / "sub" / "old.txt", EncodeReportText(older, ReportEncoding::EightBit));
        const std::string cut = Utf8(third);
        // Cut before "Trusted modules", so the report is "truncated" and its version is null.
        Lay(m_desk / "sub" / "cut.txt", cut.substr(0, cut.find("Trusted modules")));
        Lay(m_desk / "screenshot.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
        Lay(m_desk / "note.txt", "Customer called twice about the gauges.\r\n");
        Lay(m_desk / "empty.txt", "");
    }
    void TearDown() override { fs::remove_all(m_desk); }

    // threads 0 and the default budget are passed through unchanged; other tests vary them.
    std::string Run(std::string& summary, size_t memoryBudget = TriageOptions().memoryBudget, unsigned threads = 0)
    {
        TriageOptions options;
        options.memoryBudget = memoryBudget;
        options.threads = threads;
        options.inputs = {m_desk};
        // The outputs lie beside the folder, not in it, because an output inside the folder read
        // is refused.
        options.jsonl = m_desk.parent_path() / (m_desk.filename().string() + ".jsonl");
        options.csv = m_desk.parent_path() / (m_desk.filename().string() + ".csv");
        options.html = m_desk.parent_path() / (m_desk.filename().string() + ".html");
        std::ostringstream out, errors;
        EXPECT_EQ(RunTriage(options, out, errors), 0) << errors.str();
        summary = out.str();
        m_csv = Read(*options.csv);
        m_html = Read(*options.html);
        const std::string jsonl = Read(*options.jsonl);
        // Removed after reading, so each later Run in the same test writes them anew.
        for (const auto& output : {*options.jsonl, *options.csv, *options.html})
            fs::remove(output);
        return jsonl;
    }

    fs::path m_desk;
    std::string m_csv;
    std::string m_html;
};

// A desk's folder in every shape: each report once, with every place it was met, whatever its file's
// encoding and line ends; files without a report skipped and counted.
TEST_F(TriageRunTest, ReadsEachReportOnceWithEveryPlace)
{
    std::string summary;
    const std::vector<std::string> lines = Lines(Run(summary));
    // One line per distinct report: first, second, cut and older.
    ASSERT_EQ(lines.size(), 4u) << summary;
    const std::string desk = m_desk.string();

    const std::string& first = lines[0];
    // The line begins with every place the report was met, each with its index within its file.
    EXPECT_EQ(first.find("{\"files\":[{\"path\":\"" + desk + "/DataReport.txt\",\"report\":1},{\"path\":\"" + desk +
                         "/Re_ ticket 4411 - DataReport.txt\",\"report\":1},{\"path\":\"" + desk +
                         "/sub/DataReport (3).txt\",\"report\":1}],\"ticket\":null,\"status\":\"complete\""),
              0u)
        << first;
    EXPECT_NE(first.find("\"created\":\"2026-12-10T09:00:00\",\"week\":\"2026-W50\",\"month\":\"2026-12\","
                         "\"created_text\":\"on Thursday December 10, 2026 at 09:00:00\",\"windows\":\"Windows 10/64\","
                         "\"simulator\":\"Microsoft Flight Simulator X\",\"title\":\"Morvane Z-14 Serrin\","
                         "\"version\":\"1.0.0.0\",\"problems_found\":14,"),
              std::string::npos)
        << first;
    // Each sentence with its signature and a count of 1, the kind's problems not shown after its last sentence with
    // a signature of their own, and no text: the counts add up to "Problems found: 14".
    EXPECT_EQ(Occurrences(first, "{\"kind\":\"entry-file-missing\""), 11u);
    // 11 entry-file-missing objects, plus other-account and low-free-space, make 13.
    EXPECT_EQ(Occurrences(first, "{\"kind\":"), 13u);
    // 10 shown entries plus the other two kinds make 12 with a count of 1 and text. The unshown
    // object has count 2, so entry-file-missing counts 12 and the total is 12 + 1 + 1 = 14.
    EXPECT_EQ(Occurrences(first, "\"count\":1,\"text\":\""), 12u);
    EXPECT_NE(first.find("{\"kind\":\"entry-file-missing\",\"signature\":\"entry-file-missing: Gone 9 (gone9.dll)\","
                         "\"count\":1,\"text\":\"dll.xml loads \\\"Gone 9\\\" from C:\\\\FSX\\\\Modules\\\\gone9.dll, but "
                         "that file does not exist: reinstall the add-on or remove its entry.\"},{\"kind\":\"entry-file-missing\","
                         "\"signature\":\"entry-file-missing: (not shown)\",\"count\":2,\"text\":null}"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("\"signature\":\"other-account\",\"count\":1,"), std::string::npos) << first;
    EXPECT_NE(first.find("\"signature\":\"low-free-space: report drive\",\"count\":1,"), std::string::npos) << first;
    EXPECT_NE(first.find("\"counts\":{\"other-account\":1,\"entry-file-missing\":12,\"low-free-space\":1}"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("\"repairs\":[]"), std::string::npos);
    EXPECT_EQ(first.find("A line of the list"), std::string::npos) << "the dll.xml's lines are the list's";

    EXPECT_NE(lines[1].find("\"report\":2}],\"ticket\":null,\"status\":\"complete\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\"problems_found\":0,\"problems\":[],\"counts\":{},\"repairs\":[\"REPAIRS on Friday "
                            "December 11, 2026 at 10:00:00\",\"- Cleared the flag 0x40000 of the WinTrust Software "
                            "Publishing State: it was 0x63c00 and is now 0x23c00.\",\"Problems found after the "
                            "repairs: 0\"]}"),
              std::string::npos)
        << lines[1];

    EXPECT_NE(lines[2].find("/sub/cut.txt\",\"report\":1}],\"ticket\":null,\"status\":\"truncated\""), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("\"version\":null,\"problems_found\":14,"), std::string::npos) << lines[2];

    EXPECT_NE(lines[3].find("/sub/old.txt\",\"report\":1}],\"ticket\":null,\"status\":\"no-support-checks\""), std::string::npos);
    EXPECT_NE(lines[3].find("\"problems_found\":null,\"problems\":[],\"counts\":{}"), std::string::npos) << lines[3];

    // Five files held reports: DataReport.txt (two), its two copies, cut.txt and old.txt. The two
    // copies are the duplicates.
    EXPECT_NE(summary.find("Reports read: 4 (2 duplicates met again, in 5 files)\n"), std::string::npos) << summary;
    // The picture, the note and the empty file.
    EXPECT_NE(summary.find("Files skipped, holding no report: 3\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("By status: complete 2, truncated 1, no-support-checks 1, damaged 0\n"), std::string::npos);
    // 12 from the first report and 12 from the cut third.
    EXPECT_NE(summary.find("  entry-file-missing: 24\n"), std::string::npos) << summary;
    // Only the second report; the older one has no problem count at all.
    EXPECT_NE(summary.find("Reports with no problem: 1\n"), std::string::npos) << summary;
}

// Reports that wait on disk, all of them or those past a budget met midway, come back as they were kept.
TEST_F(TriageRunTest, ReportsWaitingOnDiskReadAsInMemory)
{
    std::string summary;
    const std::string jsonl = Run(summary);
    const std::string csv = m_csv;
    const std::string html = m_html;
    // Budget 0 puts every report on disk; 6000 runs out partway, so some reports stay in memory
    // and later ones go to disk.
    for (size_t budget : {size_t{0}, size_t{6000}}) {
        std::string spilledSummary;
        EXPECT_EQ(Run(spilledSummary, budget), jsonl) << budget;
        EXPECT_EQ(spilledSummary, summary) << budget;
        EXPECT_EQ(m_csv, csv) << budget;
        EXPECT_EQ(m_html, html) << budget;
    }
}

// One reader reads file after file: a file that ends inside its dll.xml's lines, or in another encoding, leaves
// nothing behind for the next.
TEST_F(TriageRunTest, OneReaderReadsEachFileAsItsOwn)
{
    const std::string text = Read(m_desk / "DataReport.txt");
    // A copy of DataReport.txt ending 60 bytes into its dll.xml list, which reads as
    // "no-support-checks".
    Lay(m_desk / "sub" / "cut in list.txt", text.substr(0, text.find("CONTENTS OF DLL.XML") + 60));
    std::string summary;
    // threads 1 makes one reader take every file in turn, so what is left from one file would show
    // in the next.
    const std::vector<std::string> lines = Lines(Run(summary, TriageOptions().memoryBudget, 1));
    ASSERT_EQ(lines.size(), 5u) << summary;
    EXPECT_NE(lines[0].find("/Re_ ticket 4411 - DataReport.txt\",\"report\":1},"), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find("/sub/cut in list.txt\",\"report\":1}],\"ticket\":null,\"status\":\"no-support-checks\""),
              std::string::npos)
        << lines[2];
    EXPECT_NE(lines[3].find("/sub/cut.txt\",\"report\":1}],\"ticket\":null,\"status\":\"truncated\""), std::string::npos) << lines[3];
}

// A customer's names stay text: no formula in the sheet, no markup in the page.
TEST_F(TriageRunTest, NamesFromReportsStayText)
{
    std::string summary;
    Run(summary);
    // The header, a row a signature of each troubled report (three kinds, ten entries shown and the rest not shown)
    // and one for each report without a problem.
    EXPECT_EQ(Occurrences(m_csv, "\r\n"), 1u + 13 + 1 + 13 + 1);
    // The leading ' keeps the formula as text, and each quote inside is doubled.
    EXPECT_NE(m_csv.find(",\"'=HYPERLINK(\"\"http://x\"\")<script>alert(1)</script>\",Windows 10/64,"),
              std::string::npos)
        << m_csv;
    // In the page's data every < is written \u003c: no text can end the block it stands in.
    EXPECT_NE(m_html.find("\"=HYPERLINK(\\\"http://x\\\")\\u003cscript>alert(1)\\u003c/script>\""), std::string::npos);
    // Three is the count from the page's own blocks, so the title's "<script" was never written
    // raw.
    EXPECT_EQ(Occurrences(m_html, "<script"), 3u) << "the page's rows, its facts and its own script only";
    EXPECT_EQ(Occurrences(m_html, "</script"), 3u);
    EXPECT_EQ(m_html.find("src="), std::string::npos);
    EXPECT_EQ(m_html.find("href="), std::string::npos);
}
} // namespace
