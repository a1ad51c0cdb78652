#include "triage/TriageRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <iconv.h>
#include <sys/stat.h>

#include "triage/OutputFile.h"
#include "triage/ReportRecords.h"

#include "tests/core/triage/DeskFolder.h"

namespace fs = std::filesystem;

namespace {
using desk::Lay;
using desk::Read;

const char* const kReport = "Test Data Report\r\nCreated on: on Monday June 22, 2026 at 13:29:43\r\n\r\n"
                            "------------------------\r\n\r\nSUPPORT CHECKS\r\n\r\nProblems found: 0\r\n\r\n"
                            "Written by Tarvik 1.0.0.0\r\n";

// Every file under the folder with its bytes, so that a run can be shown to have changed nothing.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().lexically_relative(folder).string()] =
            entry.is_symlink() ? "link to " + fs::read_symlink(entry.path()).string()
            : entry.is_regular_file() ? Read(entry.path())
                                      : "folder";
    return files;
}

class TriageOutputsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = desk::ScratchFolder("triage-outputs");
        Lay(m_root / "desk" / "c1" / "DataReport.txt", kReport);
        Lay(m_root / "desk" / "c2" / "DataReport.txt", std::string(kReport) + "\r\n");
        Lay(m_root / "r1.txt", kReport);
        Lay(m_root / "notes.html", "<!DOCTYPE html><title>Support rota</title>");
        Lay(m_root / "old.csv", "file,report,created,simulator,title,kind,sentence\r\nold,1,,,,,row\r\n");
        Lay(m_root / "empty.jsonl", "");
        fs::create_symlink(m_root / "r1.txt", m_root / "link.jsonl");
        // A pipe of the test's own stands for a device too: a device would be written over were the guard broken.
        mkfifo((m_root / "pipe").c_str(), 0600);
        fs::create_directories(m_root / "temp");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Runs with the arguments, each "@/" standing for the test's folder; the exit code, and the errors told.
    int Run(std::vector<std::string> arguments, std::string& errors)
    {
        std::vector<fs::path> paths;
        for (std::string& argument : arguments) {
            if (argument.starts_with("@/"))
                argument = (m_root / argument.substr(2)).string();
            paths.emplace_back(argument);
        }
        std::ostringstream out, told;
        TriageOptions options;
        int code = kTriageBadCommandLine;
        if (ReadTriageArguments(paths, options, told))
            code = RunTriage(options, out, told);
        errors = told.str();
        return code;
    }

    fs::path m_root;
};

// An output is never one of the inputs, a file inside them, a folder, a link, or an existing file the program
// did not write: the run says so and stops before anything is read, and every file stays as it was.
TEST_F(TriageOutputsTest, OutputsThatWouldLoseAFileAreRefused)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* told;
    } cases[] = {
        {"a report inside the folder read", {"--csv", "@/desk/c1/DataReport.txt", "@/desk"}, "inside"},
        {"a new file inside the folder read", {"--html", "@/desk/page.html", "@/desk"}, "inside"},
        {"the same folder by another spelling", {"--html", "@/desk/../desk/./c2/page.html", "@/desk/c1/.."},
         "inside"},
        {"one of the files read", {"--jsonl", "@/r1.txt", "@/r1.txt"}, "one of the files or folders to read"},
        {"the first report of *.txt taken as the output", {"--jsonl", "@/r1.txt", "@/desk"}, "not a page, sheet"},
        {"someone else's page", {"--html", "@/notes.html", "@/desk"}, "not a page, sheet"},
        {"a folder", {"--html", "@/temp", "@/desk"}, "is a folder"},
        {"a link", {"--jsonl", "@/link.jsonl", "@/desk"}, "is a link"},
        {"a pipe", {"--csv", "@/pipe", "@/desk"}, "not a file"},
        {"two outputs in one place", {"--csv", "@/out.csv", "--jsonl", "@/./out.csv", "@/desk"}, "another output"},
        {"the spill inside the folder read", {"--temp", "@/desk/c1", "@/desk"}, "temporary folder"},
        {"a spill folder that is not one", {"--temp", "@/r1.txt", "@/desk"}, "is not a folder"},
    };
    const std::map<std::string, std::string> before = Snapshot(m_root);
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_EQ(Run(c.arguments, errors), kTriageBadCommandLine) << c.name;
        EXPECT_NE(errors.find(c.told), std::string::npos) << c.name << ": " << errors;
        EXPECT_EQ(Snapshot(m_root), before) << c.name;
    }
}

// What the program wrote before, or an empty file, is replaced whole; nothing is left beside it.
TEST_F(TriageOutputsTest, ItsOwnOutputsAreReplaced)
{
    std::string errors;
    ASSERT_EQ(Run({"--jsonl", "@/out.jsonl", "--csv", "@/old.csv", "--html", "@/out.html", "@/desk"}, errors),
              kTriageAllRead)
        << errors;
    const std::string page = Read(m_root / "out.html");
    ASSERT_EQ(Run({"--jsonl", "@/empty.jsonl", "--csv", "@/out.jsonl", "--html", "@/out.html", "--temp", "@/temp",
                   "@/desk"},
                  errors),
              kTriageAllRead)
        << errors;
    EXPECT_EQ(Read(m_root / "out.html"), page);
    EXPECT_TRUE(Read(m_root / "empty.jsonl").starts_with("{\"files\":[")) << "the empty file now holds the lines";
    EXPECT_TRUE(Read(m_root / "out.jsonl").starts_with(CsvHeader())) << "one of its outputs became another";
    EXPECT_TRUE(Read(m_root / "old.csv").starts_with(CsvHeader())) << "the sheet, its mark and header first";
    for (const auto& entry : fs::directory_iterator(m_root))
        EXPECT_FALSE(entry.path().extension() == ".part") << entry.path();
    EXPECT_TRUE(fs::is_empty(m_root / "temp"));
}

// A command line that does not fit is refused before anything is read, with what is wrong and the usage.
TEST_F(TriageOutputsTest, CommandLinesThatDoNotFitAreRefused)
{
    const struct {
        std::vector<std::string> arguments;
        const char* told;
    } cases[] = {
        {{}, "no file or folder to read"},
        {{"--html", "@/out.html"}, "no file or folder to read"},
        {{"@/desk", "--html"}, "--html needs a value"},
        {{"--csv", "@/a.csv", "--csv", "@/b.csv", "@/desk"}, "--csv given twice"},
        {{"--sheet", "@/a.csv", "@/desk"}, "unknown option --sheet"},
        {{"--threads", "0", "@/desk"}, "--threads takes a number from 1 to 256, not 0"},
        {{"--threads", "4x", "@/desk"}, "not 4x"},
        {{"--threads", "-1", "@/desk"}, "not -1"},
        {{"--threads", "99999999999999999999", "@/desk"}, "not 99999999999999999999"},
        {{"--\x1B[2Jx", "@/desk"}, "unknown option --<U+001B>[2Jx"},
        {{"--since", "22.06.2026", "@/desk"}, "--since takes a day as YYYY-MM-DD (2026-06-22), not 22.06.2026"},
        {{"--until", "2026-02-30", "@/desk"}, "--until takes a day as YYYY-MM-DD (2026-06-22), not 2026-02-30"},
        {{"--since", "2026-06-01", "--since", "2026-06-02", "@/desk"}, "--since given twice"},
        {{"--since", "2026-06-22", "--until", "2026-06-01", "@/desk"}, "--since 2026-06-22 comes after --until"},
        {{"--ticket", "ticket (\\d+", "@/desk"}, "--ticket takes a regular expression with a group"},
        {{"--ticket", "ticket \\d+", "@/desk"}, "no group"},
    };
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_EQ(Run(c.arguments, errors), kTriageBadCommandLine) << errors;
        EXPECT_NE(errors.find(c.told), std::string::npos) << errors;
        EXPECT_NE(errors.find("usage: tarvik-triage"), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(m_root / "out.html"));
    }
    // After "--", a name that begins with two dashes is a path.
    Lay(m_root / "--odd name.txt", kReport);
    std::string errors;
    const fs::path before = fs::current_path();
    fs::current_path(m_root);
    EXPECT_EQ(Run({"--", "--odd name.txt"}, errors), kTriageAllRead) << errors;
    fs::current_path(before);
}

// Inputs that are missing, or neither a file nor a folder, are named and counted, and the run says that some
// input was not read; a pipe is never opened, so never waited on.
TEST_F(TriageOutputsTest, InputsNotReadAreToldByTheExitStatus)
{
    ASSERT_EQ(mkfifo((m_root / "desk" / "pipe in a folder").c_str(), 0600), 0);
    const struct {
        std::vector<std::string> arguments;
        int code;
        const char* told;
    } cases[] = {
        {{"@/desk"}, kTriageAllRead, ""},
        {{"@/desk", "@/pipe"}, kTriageInputNotRead, "/pipe is not a file or folder (a pipe or a device), not read"},
        {{"/dev/zero", "@/desk"}, kTriageInputNotRead, "/dev/zero is not a file or folder"},
        {{"@/desk", "@/missing\xE2\x80\xAE.txt"}, kTriageInputNotRead, "/missing<U+202E>.txt does not exist"},
    };
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_EQ(Run(c.arguments, errors), c.code) << errors;
        EXPECT_NE(errors.find(c.told), std::string::npos) << errors;
    }
}

// A file name that is not UTF-8 (names are bytes on Linux) keeps every output valid UTF-8: its bytes are shown
// by number, in the outputs and in the summary alike.
TEST_F(TriageOutputsTest, NamesOfBytesKeepEveryOutputUtf8)
{
    Lay(m_root / "desk" / "caf\xE9 \xFF\xC3.txt", "Test Data Report\r\nSoftware data for the caf\xC3\xA9\r\n");
    std::string errors;
    ASSERT_EQ(Run({"--jsonl", "@/out.jsonl", "--csv", "@/out.csv", "--html", "@/out.html", "@/desk"}, errors),
              kTriageAllRead)
        << errors;
    EXPECT_NE(Read(m_root / "out.jsonl").find("caf<0xE9> <0xFF><0xC3>.txt"), std::string::npos);
    EXPECT_NE(Read(m_root / "out.html").find("caf\\u003c0xE9> \\u003c0xFF>\\u003c0xC3>.txt"), std::string::npos);
    for (const char* output : {"out.jsonl", "out.csv", "out.html"}) {
        const std::string text = Read(m_root / output);
        // Read by the C library's converter, which shares nothing with the program's own.
        iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
        ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
        std::string in = text;
        std::string out(text.size() * 4 + 4, '\0');
        char* inAt = in.data();
        char* outAt = out.data();
        size_t inLeft = in.size(), outLeft = out.size();
        EXPECT_NE(iconv(converter, &inAt, &inLeft, &outAt, &outLeft), static_cast<size_t>(-1)) << output;
        EXPECT_EQ(inLeft, 0u) << output << " is valid UTF-8 up to byte " << in.size() - inLeft;
        iconv_close(converter);
    }
}

// Reports that wait on disk go to the folder named for them, and leave nothing there, in the desk or beside it.
TEST_F(TriageOutputsTest, ReportsWaitInTheFolderNamedAndLeaveNothing)
{
    const std::map<std::string, std::string> before = Snapshot(m_root);
    TriageOptions options;
    options.inputs = {m_root / "desk"};
    options.temp = m_root / "temp";
    options.memoryBudget = 0;
    std::ostringstream out, errors;
    EXPECT_EQ(RunTriage(options, out, errors), kTriageAllRead) << errors.str();
    EXPECT_NE(out.str().find("Reports read: 1 (1 duplicate"), std::string::npos) << out.str();
    EXPECT_EQ(Snapshot(m_root), before);

    options.temp = m_root / "no such folder";
    EXPECT_EQ(RunTriage(options, out, errors), kTriageBadCommandLine);
}

// A write that fails is told by Commit with its reason, and the place keeps what stood there.
TEST_F(TriageOutputsTest, AFailedOutputLeavesItsPlaceAsItWas)
{
    OutputFile output;
    std::string why;
    ASSERT_TRUE(output.Begin(m_root / "old.csv", why)) << why;
    output.Write("file,report,new\r\n");
    fs::remove_all(m_root); // the temporary file's folder gone: the rename cannot be made
    EXPECT_FALSE(output.Commit(why));
    EXPECT_FALSE(why.empty());

    EXPECT_FALSE(output.Begin(m_root / "no such folder" / "out.csv", why));
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
}
} // namespace
