// A report run over the real machine: the probes behind the composer, and the file it writes.
#include "report/ReportRun.h"

#include <ctime>
#include <optional>

#include "platform/AppMessageBox.h"
#include "probes/FileHelpers.h"
#include "probes/SupportProbes_win.h"
#include "probes/SystemProbes.h"
#include "probes/Win32DirectorySearch.h"
#include "report/LoaderListCapture.h"
#include "report/ReportDate.h"
#include "report/ReportFile.h"
#include "checks/SupportSection.h"

namespace {
class MachineProbes : public ReportProbes {
public:
    MachineProbes(int platform, HWND owner, const std::atomic<bool>& stop)
        : m_platform(platform), m_owner(owner), m_stop(stop)
    {
    }

    std::wstring WindowsVersionName() override { return GetWindowsVersionName(); }
    std::wstring WindowsDirectory() override { return GetWindowsDirectoryText(); }
    std::wstring SystemDataText() override { return GetSystemDataText(); }
    std::wstring AccountName() override { return GetWindowsAccountName(); }
    std::wstring RegistryPermissions() override { return TestRegistryPermissions(); }
    std::wstring FileOwnerName(const std::wstring& path) override { return GetFileOwnerName(path); }
    uint64_t CountFiles(const std::wstring& folderPath, uint64_t& folderCount) override
    {
        return CountFilesOnDisk(folderPath, folderCount);
    }
    bool FileExists(const std::wstring& path) override { return ::FileExists(path); }
    bool WriteDllXmlSection(ReportSink& sink) override { return WriteLoaderList(m_platform, m_owner, L"\n\n", sink); }
    SupportFacts GatherSupportFacts(const ReportSubject& subject) override
    {
        return ::GatherSupportFacts({subject.platform, subject.simPath, subject.rootSource, subject.files,
                                     CurrentFolder(), subject.titleName, subject.folders, subject.title},
                                    m_stop);
    }

private:
    int m_platform;
    HWND m_owner;
    const std::atomic<bool>& m_stop;
};

// Ends the report between two blocks once the window asks it to stop, so that the file holds whole
// blocks only. The stop is the user's own choice: nothing is shown for it.
class StoppableSink : public ReportSink {
public:
    StoppableSink(ReportSink& file, const std::atomic<bool>& stop) : m_file(file), m_stop(stop) {}
    bool Write(const std::wstring& block) override { return !m_stop && m_file.Write(block); }
    // A block once begun is finished, so that a stopped report ends on a whole block.
    bool WriteEncoded(std::string_view bytes) override { return m_file.WriteEncoded(bytes); }
    ReportEncoding Encoding() const override { return m_file.Encoding(); }

private:
    ReportSink& m_file;
    const std::atomic<bool>& m_stop;
};

// Notes where this report's first line lands in the file: after the separator that an appended
// report begins with, which "Copy report" leaves out.
class ReportStartMarker : public ReportSink {
public:
    ReportStartMarker(ReportSink& next, const ReportFile& file, bool separatorFirst, unsigned long long& start)
        : m_next(next), m_file(file), m_separatorPending(separatorFirst), m_start(start)
    {
        m_start = m_file.Position();
    }
    bool Write(const std::wstring& block) override
    {
        const bool written = m_next.Write(block);
        if (m_separatorPending) {
            m_separatorPending = false;
            m_start = m_file.Position();
        }
        return written;
    }
    bool WriteEncoded(std::string_view bytes) override { return m_next.WriteEncoded(bytes); }
    ReportEncoding Encoding() const override { return m_next.Encoding(); }

private:
    ReportSink& m_next;
    const ReportFile& m_file;
    bool m_separatorPending;
    unsigned long long& m_start;
};
} // namespace

std::wstring CurrentReportDate()
{
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    if (localtime_s(&local, &now) != 0)
        return {};
    return FormatReportDate(local);
}

bool RunDataReport(const ReportSubject& subject, const ReportRunSettings& settings, ProgressStepper& progress,
                   const std::atomic<bool>& stop, ReportRunOutcome& outcome)
{
    // A working folder that denies access may be swapped for the Documents folder, if the user agrees.
    std::optional<ReportFile> file(std::in_place);
    if (settings.offerDocuments)
        file->OfferDocumentsOnDenial();
    bool existed = false;
    if (!file->Open(existed)) {
        if (!file->DocumentsChosen())
            return false;
        const std::wstring documents = DocumentsFolder();
        if (documents.empty()) {
            AppMessageBox(L"Your Documents folder could not be found.", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        file.emplace(documents + L"\\" + kReportFileName);
        if (!file->Open(existed))
            return false;
    }
    outcome.reportPath = file->FullPath();
    outcome.reportEncoding = file->Encoding();
    MachineProbes probes(subject.platform, settings.owner, stop);
    StoppableSink stoppable(*file, stop);
    ReportStartMarker sink(stoppable, *file, existed, outcome.reportStart);
    if (!ComposeReport(subject, existed, probes, sink, progress, &outcome.problemCount, &outcome.repairs))
        return false;
    return file->Close();
}

bool RecheckSupport(const ReportSubject& subject, HWND owner, const std::atomic<bool>& stop, int& problemCount,
                    RepairPlan& repairs)
{
    MachineProbes probes(subject.platform, owner, stop);
    const SupportFacts facts = probes.GatherSupportFacts(subject);
    if (stop)
        return false;
    const SupportFindings findings = RunSupportChecks(facts);
    problemCount = static_cast<int>(findings.problems.Count());
    repairs = findings.repairs;
    return true;
}

bool AppendToReportAt(const std::wstring& path, const std::wstring& block)
{
    ReportFile file(path);
    bool existed = false;
    return file.Open(existed) && file.Write(block) && file.Close();
}
