// tarvik-triage run as the support desk runs it, in a process of its own, with what a desk machine can do to
// it: a full disk, a closed or stalled standard output, a kill mid-output, a mailed file far larger than any
// report, folders nested deeper than any path can name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/core/triage/DeskFolder.h"

namespace fs = std::filesystem;

namespace {
using desk::Lay;
using desk::Read;

const char* const kReport = "Test Data Report\r\nCreated on: on Monday June 22, 2026 at 13:29:43\r\n\r\n"
                            "------------------------\r\n\r\nSUPPORT CHECKS\r\n\r\nProblems found: 1\r\n\r\n"
                            "Written by Tarvik 1.0.0.0\r\n";

// How a child run ended, and its peak memory.
struct Ended {
    int code = -1;   // the exit code, -1 when ended by a signal
    long peakKb = 0; // the most memory it held at once
    std::string out;
    std::string errors;
};

struct Start {
    Start(std::vector<std::string> given, rlim_t limit = RLIM_INFINITY)
        : arguments(std::move(given)), fileSizeLimit(limit)
    {
    }
    std::vector<std::string> arguments;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    std::string standardOutput; // a file; empty: captured
    std::vector<std::pair<std::string, std::string>> environment;
    fs::path folder; // the working folder; empty: this one
};

pid_t Spawn(const Start& start, const fs::path& outPath, const fs::path& errorPath, int outFile = -1)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    // The child: only calls that are safe after a fork, then the program.
    if (start.fileSizeLimit != RLIM_INFINITY) {
        const rlimit limit = {start.fileSizeLimit, start.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG, as on a full disk
    }
    if (outFile < 0)
        outFile = open((start.standardOutput.empty() ? outPath.c_str() : start.standardOutput.c_str()),
                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errorFile = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(outFile, 1);
    dup2(errorFile, 2);
    for (const auto& [name, value] : start.environment)
        setenv(name.c_str(), value.c_str(), 1);
    if (!start.folder.empty() && chdir(start.folder.c_str()) != 0)
        _exit(126);
    std::vector<char*> argv = {const_cast<char*>(TARVIK_TRIAGE_PROGRAM)};
    for (const std::string& argument : start.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(TARVIK_TRIAGE_PROGRAM, argv.data());
    _exit(127);
}

Ended Wait(pid_t child, const fs::path& outPath, const fs::path& errorPath)
{
    int status = 0;
    rusage usage = {};
    Ended ended;
    if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status))
        ended.code = WEXITSTATUS(status);
    ended.peakKb = usage.ru_maxrss;
    ended.out = Read(outPath);
    ended.errors = Read(errorPath);
    return ended;
}

class TriageProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = desk::ScratchFolder("triage-process");
        Lay(m_root / "desk" / "c1" / "DataReport.txt", kReport);
        fs::create_directories(m_root / "out");
    }
    void TearDown() override { fs::remove_all(m_root); }

    Ended Run(Start start)
    {
        for (std::string& argument : start.arguments)
            if (argument.starts_with("@/"))
                argument = (m_root / argument.substr(2)).string();
        return Wait(Spawn(start, m_root / "stdout", m_root / "stderr"), m_root / "stdout", m_root / "stderr");
    }

    // The names in the outputs' folder, so that nothing left behind goes unseen.
    std::vector<std::string> OutputNames()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_root / "out"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_root;
};

// A write that fails (a full disk, here a limit on the size of the files the run may write) is told with the
// file's name and the reason, the exit status says an output failed, and what stood at the place stays whole.
TEST_F(TriageProcessTest, AFailedWriteIsToldAndKeepsWhatStoodThere)
{
    Ended ended = Run({{"--html", "@/out/page.html", "--jsonl", "@/out/reports.jsonl", "@/desk"}});
    ASSERT_EQ(ended.code, 0) << ended.errors;
    const std::string page = Read(m_root / "out" / "page.html");

    Lay(m_root / "desk" / "c2" / "DataReport.txt", std::string(kReport) + "\r\n");
    ended = Run({{"--html", "@/out/page.html", "--jsonl", "@/out/reports.jsonl", "@/desk"}, 1024});
    EXPECT_EQ(ended.code, 3);
    EXPECT_NE(ended.errors.find("could not write " + (m_root / "out" / "page.html").string() + ": File too large"),
              std::string::npos)
        << ended.errors;
    EXPECT_EQ(Read(m_root / "out" / "page.html"), page);
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"page.html", "reports.jsonl"}));

    for (const char* full : {"/dev/full"}) {
        Start start{{"@/desk"}};
        start.standardOutput = full;
        ended = Run(start);
        EXPECT_EQ(ended.code, 3);
        EXPECT_NE(ended.errors.find("could not write the summary to the standard output"), std::string::npos)
            << ended.errors;
    }
}

// Killed while its summary waits to be read (the outputs written, not yet in place), the run leaves every
// output's place as it was: the earlier file whole, no file where there was none.
TEST_F(TriageProcessTest, ARunKilledMidOutputLeavesEveryPlaceAsItWas)
{
    ASSERT_EQ(Run({{"--jsonl", "@/out/reports.jsonl", "@/desk"}}).code, 0);
    const std::string earlier = Read(m_root / "out" / "reports.jsonl");
    // Reports of many titles, so that the summary is longer than the pipe holds.
    std::string many;
    for (int title = 0; title < 300; ++title)
        many += "Test Data Report\r\nSoftware data for the title number " + std::to_string(title) +
                " of a long list of titles\r\n";
    Lay(m_root / "desk" / "many.txt", many);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
    const Start start{{(m_root / "desk").string(), "--jsonl", (m_root / "out" / "reports.jsonl").string(), "--html",
                       (m_root / "out" / "page.html").string()}};
    const pid_t child = Spawn(start, m_root / "stdout", m_root / "stderr", pipeEnds[1]);
    close(pipeEnds[1]);
    // Full once the summary has begun, which comes after every output is written and before any is put in place.
    int waiting = 0;
    int status = 0;
    while (ioctl(pipeEnds[0], FIONREAD, &waiting) == 0 && waiting < 4096 && waitpid(child, &status, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(waiting, 4096) << "the run ended without filling its output: " << Read(m_root / "stderr");
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    close(pipeEnds[0]);

    EXPECT_EQ(Read(m_root / "out" / "reports.jsonl"), earlier);
    EXPECT_FALSE(fs::exists(m_root / "out" / "page.html"));
    // What it was writing lies under names of its own, hidden beside the places.
    for (const std::string& name : OutputNames())
        EXPECT_TRUE(name == "reports.jsonl" || (name.starts_with(".") && name.ends_with(".part"))) << name;
}

// A mailed file far larger than any report (a sentence holding a gigabyte of NULs, a sparse file; a gigabyte
// with no line end) is read within bounded memory, its long lines cut and counted.
TEST_F(TriageProcessTest, FilesFarLargerThanAnyReportKeepMemoryBounded)
{
    constexpr off_t kGigabyte = off_t{1} << 30;
    const std::string head = "Test Data Report\r\n\r\n------------------------\r\n\r\nSUPPORT CHECKS\r\n\r\n"
                             "Problems found: 1\r\n- ";
    const std::string tail = " end.\r\n\r\nWritten by Tarvik 1.0.0.0\r\n";
    const fs::path sparse = m_root / "desk" / "sparse.txt";
    const int file = open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(pwrite(file, tail.data(), tail.size(), static_cast<off_t>(head.size()) + kGigabyte),
              static_cast<ssize_t>(tail.size()));
    close(file);
    ASSERT_EQ(truncate((m_root / "desk" / "no line end.bin").c_str(), 0), -1);
    {
        std::ofstream(m_root / "desk" / "no line end.bin");
    }
    ASSERT_EQ(truncate((m_root / "desk" / "no line end.bin").c_str(), kGigabyte), 0);

    const Ended ended = Run({{"--jsonl", "@/out/reports.jsonl", "--html", "@/out/page.html", "@/desk"}});
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_NE(ended.out.find("Reports read: 2 "), std::string::npos) << ended.out;
    EXPECT_NE(ended.out.find("Lines cut, longer than any report writes: 2\n"), std::string::npos) << ended.out;
    // The program's own memory is a few megabytes; a file's line held whole would be a gigabyte.
    EXPECT_LT(ended.peakKb, 128 * 1024) << "peak memory, KB";
    EXPECT_LT(fs::file_size(m_root / "out" / "reports.jsonl"), 1u << 20);
}

// Folders nested ten thousand deep: the walk's memory grows with the depth, not its square, and the folders
// too deep to open are told as such, the exit status saying that some input was not read.
TEST_F(TriageProcessTest, FoldersNestedTooDeepAreToldAndKeepMemoryBounded)
{
    // Made from the bottom up, each level moved into a new one, so that no path this test names is long.
    const fs::path top = m_root / "desk" / "d";
    fs::create_directories(top);
    Lay(top / "DataReport.txt", std::string(kReport) + "\r\n");
    const fs::path spare = m_root / "desk" / "spare";
    constexpr int kDepth = 10000;
    for (int level = 0; level < kDepth; ++level) {
        fs::create_directory(spare);
        fs::rename(top, spare / "d");
        fs::rename(spare, top);
    }
    const Ended ended = Run({{"@/desk"}});
    // Taken apart the same way, level by level, as no call can name the deepest folders.
    for (int level = 0; level < kDepth; ++level) {
        fs::rename(top / "d", spare);
        fs::remove(top);
        fs::rename(spare, top);
    }
    EXPECT_EQ(ended.code, 1) << ended.errors;
    EXPECT_NE(ended.errors.find(" levels below " + (m_root / "desk").string() + ": nested too deep to open\n"),
              std::string::npos)
        << ended.errors.substr(0, 2000);
    EXPECT_LT(ended.errors.size(), 4096u) << "each folder told once, by its depth";
    EXPECT_NE(ended.out.find("Reports read: 1 "), std::string::npos) << ended.out;
    EXPECT_NE(ended.out.find("Folders that could not be listed: 1\n"), std::string::npos) << ended.out;
    EXPECT_LT(ended.peakKb, 128 * 1024) << "peak memory, KB";
}

// Without a temporary folder that exists, the run stops before reading rather than spill into the folder it
// runs in.
TEST_F(TriageProcessTest, NoTemporaryFolderStopsTheRunBeforeReading)
{
    Start start{{"@/desk"}};
    start.environment = {{"TMPDIR", (m_root / "no such folder").string()}};
    start.folder = m_root / "out";
    const Ended ended = Run(start);
    EXPECT_EQ(ended.code, 2);
    EXPECT_NE(ended.errors.find("no temporary folder"), std::string::npos) << ended.errors;
    EXPECT_NE(ended.errors.find("--temp DIR"), std::string::npos) << ended.errors;
    EXPECT_TRUE(OutputNames().empty());
}
} // namespace
