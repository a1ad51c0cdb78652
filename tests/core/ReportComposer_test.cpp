#include "report/ReportComposer.h"
#include "report/ReportEncoding.h"

#include <gtest/gtest.h>

namespace {
class FixedProbes : public ReportProbes {
public:
    std::vector<std::wstring> calls;
    std::wstring accountName = L"pilot";

    std::wstring WindowsVersionName() override { return L"Windows 7/64"; }
    std::wstring WindowsDirectory() override { return L"C:\\Windows"; }
    std::wstring SystemDataText() override
    {
        return L"Processor type: CPU\nSystem RAM: 8.0000 GB\nPage File Size: 16.0000 GB\n";
    }
    std::wstring AccountName() override { return accountName; }
    std::wstring RegistryPermissions() override { return L"FULL PERMISSIONS"; }
    std::wstring FileOwnerName(const std::wstring& path) override
    {
        calls.push_back(L"owner " + path);
        return L"Administrators";
    }
    uint64_t CountFiles(const std::wstring& path, uint64_t& folders) override
    {
        calls.push_back(L"count " + path);
        if (path.back() == L'A') {
            folders += 6;
            return 57;
        }
        return 0;
    }
    bool FileExists(const std::wstring& path) override
    {
        calls.push_back(L"exists " + path);
        return path.find(L"One") != std::wstring::npos;
    }
    // Begins the block as text and goes on in bytes, as the real list does.
    bool WriteDllXmlSection(ReportSink& sink) override
    {
        calls.push_back(L"dll.xml");
        return sink.Write(L"\n\n\nPath to dll.xml file: X\\dll.xml\nCONTENTS OF DLL.XML-------------------------"
                          L"---------\n\n") &&
               sink.WriteEncoded("<SimBase.Document>\r\n") && sink.WriteEncoded("\r\nEND CONTENTS OF DLL.XML\r\n\r\n");
    }
    SupportFacts GatherSupportFacts(const ReportSubject& subject) override
    {
        calls.push_back(L"support facts");
        SupportFacts facts;
        facts.platform = subject.platform;
        facts.simPath = subject.simPath;
        facts.program = {L"fsx.exe", L"C:\\FSX\\fsx.exe", false, L"", false, L""};
        return facts;
    }
};

// The support checks' section follows the report's other blocks, which keep their bytes.
const char* const kSupportHeading = "\r\n\r\n------------------------\r\n\r\nSUPPORT CHECKS\r\n\r\n";

std::string BlocksBeforeSupportChecks(const std::string& bytes)
{
    const size_t heading = bytes.find(kSupportHeading);
    return heading == std::string::npos ? bytes : bytes.substr(0, heading);
}

class BytesSink : public ReportSink {
public:
    explicit BytesSink(ReportEncoding encoding = ReportEncoding::Utf8) : encoding(encoding) {}
    ReportEncoding encoding;
    std::string bytes;
    int acceptBlocks = 1000;
    bool Write(const std::wstring& block) override
    {
        if (acceptBlocks-- <= 0)
            return false;
        bytes += EncodeReportText(block, encoding);
        return true;
    }
    ReportEncoding Encoding() const override { return encoding; }
    bool WriteEncoded(std::string_view block) override
    {
        if (acceptBlocks-- <= 0)
            return false;
        bytes += block;
        return true;
    }
};

class CountingProgress : public ProgressStepper {
public:
    int steps = 0;
    void Step() override { ++steps; }
};

ReportSubject ExampleSubject(int platform)
{
    ReportSubject subject;
    subject.platform = platform;
    subject.simName = L"Microsoft Flight Simulator X";
    subject.simPath = L"C:\\FSX";
    subject.titleName = L"Vastrand Fennick";
    subject.folders = {L"SimObjects\\Airplanes\\A", L"SimObjects\\Airplanes\\B"};
    subject.files = {L"Gauges\\One.dll", L"Gauges\\Two.dll"};
    subject.dateText = L"on Tuesday March 04, 2014 at 09:05:07";
    subject.appDir = L"D:\\Tools";
    return subject;
}

const char* const kExampleReport =
    "\r\n\r\n*********************************************************************\r\n\r\n"
    "Test Data Report\r\n"
    "Created on: on Tuesday March 04, 2014 at 09:05:07\r\n"
    "\r\n"
    "Operating System:\r\nWindows 7/64\r\n\r\n"
    "Windows Directory:\r\nC:\\Windows\r\n\r\n"
    "Test utility run from:\r\nD:\\Tools\r\n\r\n"
    "System data:\r\nProcessor type: CPU\r\nSystem RAM: 8.0000 GB\r\n"
    "Page File Size: 16.0000 GB\r\n\r\n\r\n"
    "Windows Account Name:\r\npilot\r\n\r\n"
    "Registry permissions test:\r\nFULL PERMISSIONS\r\n\r\n"
    "Simulator Platform:\r\nMicrosoft Flight Simulator X\r\n\r\n"
    "Simulator Directory:\r\nC:\\FSX\r\n\r\n"
    "Owner of Microsoft Flight Simulator X directory: Administrators\r\n"
    "\r\n\r\n------------------------\r\n\r\n"
    "Software data for the Vastrand Fennick\r\n"
    "Files and Folders located in ../SimObjects\\Airplanes\\A:\r\n"
    "Number of files:\t57\r\nNumber of folders:\t6\r\n\r\n"
    "Files and Folders located in ../SimObjects\\Airplanes\\B:\r\n"
    "Number of files:\t0\r\nNumber of folders:\t0\r\n\r\n"
    "Gauge files found:\r\n"
    "..\\Gauges\\One.dll:\tFOUND\r\n"
    "..\\Gauges\\Two.dll:\tNOT FOUND\r\n"
    "\r\n\r\n"
    "\r\nPath to dll.xml file: X\\dll.xml\r\n"
    "CONTENTS OF DLL.XML----------------------------------\r\n\r\n"
    "<SimBase.Document>\r\n\r\nEND CONTENTS OF DLL.XML\r\n\r\n";
} // namespace

TEST(ComposeReport, WorkedExampleIntoExistingFile)
{
    // An ASCII report is the same bytes in either encoding.
    for (ReportEncoding encoding : {ReportEncoding::EightBit, ReportEncoding::Utf8}) {
        FixedProbes probes;
        BytesSink sink(encoding);
        CountingProgress progress;
        ASSERT_TRUE(ComposeReport(ExampleSubject(10), true, probes, sink, progress));
        EXPECT_EQ(BlocksBeforeSupportChecks(sink.bytes), kExampleReport);
    }
    FixedProbes probes;
    BytesSink sink;
    CountingProgress progress;
    int problems = -1;
    ASSERT_TRUE(ComposeReport(ExampleSubject(10), true, probes, sink, progress, &problems));
    EXPECT_EQ(BlocksBeforeSupportChecks(sink.bytes), kExampleReport);
    EXPECT_EQ(sink.bytes.substr(std::string(kExampleReport).size()).rfind(std::string(kSupportHeading) +
                                                                           "Problems found: 1\r\n- The simulator's "
                                                                           "program file fsx.exe is missing",
                                                                           0),
              0u);
    EXPECT_EQ(problems, 1);
    EXPECT_EQ(progress.steps, 3 + 2 + 2 + 1 + 1);
    EXPECT_EQ(progress.steps + 1, ReportProgressSteps(2, 2)); // the bar starts at 1 and ends full
    EXPECT_EQ(probes.calls,
              (std::vector<std::wstring>{L"owner C:\\FSX\\Display.cfg", L"count C:\\FSX\\SimObjects\\Airplanes\\A",
                                         L"count C:\\FSX\\SimObjects\\Airplanes\\B", L"exists C:\\FSX\\Gauges\\One.dll",
                                         L"exists C:\\FSX\\Gauges\\Two.dll", L"dll.xml", L"support facts"}));
}

TEST(ComposeReport, NewFileHasNoSeparatorAndFs2004NoLoaderList)
{
    FixedProbes probes;
    BytesSink sink;
    CountingProgress progress;
    ReportSubject subject = ExampleSubject(9);
    subject.files.push_back(L"Gauges\\Three.gau");
    ASSERT_TRUE(ComposeReport(subject, false, probes, sink, progress));
    EXPECT_EQ(sink.bytes.rfind("Test Data Report\r\n", 0), 0u);
    const std::string tail = "..\\Gauges\\Three.gau:\tNOT FOUND\r\n";
    const std::string blocks = BlocksBeforeSupportChecks(sink.bytes);
    EXPECT_EQ(blocks.substr(blocks.size() - tail.size()), tail);
    EXPECT_NE(blocks.size(), sink.bytes.size());
    EXPECT_EQ(progress.steps, 3 + 2 + 3 + 1);
    EXPECT_EQ(std::count(probes.calls.begin(), probes.calls.end(), L"dll.xml"), 0);
}

// No character of a name is lost: UTF-8 holds them all, and the 8-bit form of an earlier version's file
// writes what it cannot hold by number.
TEST(ComposeReport, NamesOutsideLatin1InEitherEncoding)
{
    const struct {
        ReportEncoding encoding;
        std::string accountBlock;
        std::string directoryBlock;
    } cases[] = {
        {ReportEncoding::Utf8, "Windows Account Name:\r\nPawe\xc5\x82 \xc3\xa9\r\n\r\nRegistry permissions test:\r\n",
         "Simulator Directory:\r\nD:\\\xd0\x94 \xe6\x97\xa5\r\n\r\nOwner of"},
        {ReportEncoding::EightBit, "Windows Account Name:\r\nPawe<U+0142> \xe9\r\n\r\nRegistry permissions test:\r\n",
         "Simulator Directory:\r\nD:\\<U+0414> <U+65E5>\r\n\r\nOwner of"},
    };
    for (const auto& c : cases) {
        FixedProbes probes;
        probes.accountName = L"Pawe\u0142 \u00e9";
        ReportSubject subject = ExampleSubject(10);
        subject.simPath = L"D:\\\u0414 \u65e5";
        BytesSink sink(c.encoding);
        CountingProgress progress;
        ASSERT_TRUE(ComposeReport(subject, false, probes, sink, progress));
        EXPECT_NE(sink.bytes.find(c.accountBlock), std::string::npos) << sink.bytes;
        EXPECT_NE(sink.bytes.find(c.directoryBlock), std::string::npos) << sink.bytes;
    }
}

TEST(ComposeReport, StopsAtTheFirstRefusedBlock)
{
    for (int accepted = 0; accepted < 6; ++accepted) {
        FixedProbes probes;
        BytesSink sink;
        sink.acceptBlocks = accepted;
        CountingProgress progress;
        EXPECT_FALSE(ComposeReport(ExampleSubject(10), true, probes, sink, progress)) << accepted;
        // Only the separator's step happens before the system data block.
        EXPECT_EQ(progress.steps, accepted == 0 ? 0 : (accepted < 6 ? 1 : 2)) << accepted;
    }
}

// A refusal anywhere, the loader list's pieces included, ends the report there.
TEST(ComposeReport, EveryRefusalEndsTheReport)
{
    FixedProbes fullProbes;
    BytesSink full;
    CountingProgress fullProgress;
    ASSERT_TRUE(ComposeReport(ExampleSubject(10), true, fullProbes, full, fullProgress));
    const int writes = 1000 - full.acceptBlocks;
    for (int accepted = 0; accepted < writes; ++accepted) {
        FixedProbes probes;
        BytesSink sink;
        sink.acceptBlocks = accepted;
        CountingProgress progress;
        EXPECT_FALSE(ComposeReport(ExampleSubject(10), true, probes, sink, progress)) << accepted;
        EXPECT_EQ(full.bytes.compare(0, sink.bytes.size(), sink.bytes), 0) << accepted;
        EXPECT_LT(sink.bytes.size(), full.bytes.size()) << accepted;
    }
}
