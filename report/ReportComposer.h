#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checks/common/SupportFacts.h"
#include "report/ReportEncoding.h"
#include "sim/SimRootLocations.h"

// What one report is about, gathered by the main window before the file is opened.
struct ReportSubject {
    int platform = 0;
    std::wstring simName;
    std::wstring simPath;
    std::wstring titleName;
    std::vector<std::wstring> folders;
    std::vector<std::wstring> files;
    std::wstring dateText;
    std::wstring appDir;
    SimRootSource rootSource; // how start-up found simPath
    int title = 0;            // the title's index in the catalogue; 0 for none
};

class ReportSink;

// The facts of the machine, each asked just before its block is written.
class ReportProbes {
public:
    virtual ~ReportProbes() = default;
    virtual std::wstring WindowsVersionName() = 0;
    virtual std::wstring WindowsDirectory() = 0;
    virtual std::wstring SystemDataText() = 0;
    virtual std::wstring AccountName() = 0;
    virtual std::wstring RegistryPermissions() = 0;
    virtual std::wstring FileOwnerName(const std::wstring& path) = 0;
    virtual uint64_t CountFiles(const std::wstring& folderPath, uint64_t& folderCount) = 0;
    virtual bool FileExists(const std::wstring& path) = 0;
    // Writes the loader-list block, "\n\n" and the dll.xml section, to sink; false when the sink
    // refused it. The list is large at times, so it goes to the sink as it is read.
    virtual bool WriteDllXmlSection(ReportSink& sink) = 0;
    // What the support checks decide on, gathered after the report's other blocks.
    virtual SupportFacts GatherSupportFacts(const ReportSubject& subject) = 0;
};

// Where the blocks go. Both calls answer false after a failure already told to the user.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    // Begins a block with its text; a report that is asked to stop stops here, between blocks.
    virtual bool Write(const std::wstring& block) = 0;
    // Goes on with the block begun last, in bytes already in the report's encoding (see
    // EncodeReportText): the loader list passes through this way, in pieces.
    virtual bool WriteEncoded(std::string_view bytes) = 0;
    // The encoding every block is written in.
    virtual ReportEncoding Encoding() const = 0;
};

class ProgressStepper {
public:
    virtual ~ProgressStepper() = default;
    virtual void Step() = 0;
};

// Writes one whole report, block by block, stepping the progress after each finished piece, and the
// support checks' section last. fileExisted puts the separator in front. Returns false as soon as the
// sink fails; problemCount, when given, receives the number of problems the checks found, and repairs what
// they offer to put right.
bool ComposeReport(const ReportSubject& subject, bool fileExisted, ReportProbes& probes, ReportSink& sink,
                   ProgressStepper& progress, int* problemCount = nullptr, RepairPlan* repairs = nullptr);

// The progress steps of one report: the separator, two of the system blocks, one a folder and a gauge,
// the loader list and the support checks.
int ReportProgressSteps(size_t folders, size_t files);
