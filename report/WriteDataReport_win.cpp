// The main window's report operations over the real machine.
#include <windows.h>

#include <ctime>
#include <optional>

#include "app/FileHelpers.h"
#include "catalogue/TitleCatalogue.h"
#include "checks/SupportProbes_win.h"
#include "core/Paths.h"
#include "platform/AppMessageBox.h"
#include "report/ReportComposer.h"
#include "report/ReportDate.h"
#include "report/ReportFile.h"
#include "report/SystemProbes.h"
#include "report/Win32DirectorySearch.h"
#include "ui/TarvikDlg.h"

namespace {
std::wstring CurrentFolder()
{
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(needed, L'\0');
    DWORD length = needed ? GetCurrentDirectoryW(needed, folder.data()) : 0;
    folder.resize(length < needed ? length : 0);
    return folder;
}

class MachineProbes : public ReportProbes {
public:
    explicit MachineProbes(CTarvikDlg& dialog) : m_dialog(dialog) {}

    std::wstring WindowsVersionName() override { return GetWindowsVersionName(); }
    std::wstring WindowsDirectory() override { return GetWindowsDirectoryText(); }
    std::wstring SystemDataText() override { return GetSystemDataText(); }
    std::wstring AccountName() override { return GetWindowsAccountName(); }
    std::wstring RegistryPermissions() override { return TestRegistryPermissions(); }
    std::wstring FileOwnerName(const std::wstring& path) override { return GetFileOwnerName(path); }
    uint64_t CountFiles(const std::wstring& folderPath, uint64_t& folderCount) override
    {
        return m_dialog.CountFiles(folderPath, folderCount);
    }
    bool FileExists(const std::wstring& path) override { return ::FileExists(path); }
    bool WriteDllXmlSection(ReportSink& sink) override { return m_dialog.WriteDllXmlSection(sink); }
    SupportFacts GatherSupportFacts(const ReportSubject& subject) override
    {
        return ::GatherSupportFacts({subject.platform, subject.simPath, subject.rootSource, subject.files,
                                     CurrentFolder()});
    }

private:
    CTarvikDlg& m_dialog;
};

// The report runs on a worker thread: each step is posted to the bar, which the window's thread
// draws in turn.
class ProgressBarStepper : public ProgressStepper {
public:
    explicit ProgressBarStepper(const CProgressCtrl& bar) : m_bar(bar) {}
    void Step() override { m_bar.StepItFromAnyThread(); }

private:
    const CProgressCtrl& m_bar;
};

// Ends the report between two blocks once the window asks it to stop, so that the file holds whole
// blocks only. The stop is the user's own choice: nothing is shown for it.
class StoppableSink : public ReportSink {
public:
    StoppableSink(ReportSink& file, const std::atomic<bool>& stop) : m_file(file), m_stop(stop) {}
    bool Write(const std::wstring& block) override { return !m_stop && m_file.Write(block); }
    // A block once begun is finished, so that a stopped report ends on a whole block.
    bool WriteEncoded(std::string_view bytes) override { return m_file.WriteEncoded(bytes); }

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

private:
    ReportSink& m_next;
    const ReportFile& m_file;
    bool m_separatorPending;
    unsigned long long& m_start;
};

std::wstring CurrentDateText()
{
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    if (localtime_s(&local, &now) != 0)
        return {};
    return FormatReportDate(local);
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return FolderOfPath(std::wstring(path, length < MAX_PATH ? length : 0));
}

// The first count entries of a list, as "Start" recorded them.
std::vector<std::wstring> FirstEntries(const std::vector<std::wstring>& list, int count)
{
    size_t kept = count < 0 ? 0 : std::min(list.size(), static_cast<size_t>(count));
    return std::vector<std::wstring>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kept));
}
} // namespace

bool CTarvikDlg::WriteDataReport()
{
    ReportSubject subject;
    subject.platform = m_nPlatform;
    subject.simName = m_strSimName;
    subject.simPath = m_strSimPath;
    subject.titleName = m_nTitle >= 1 && m_nTitle <= kTitleCount ? g_strTitles[m_nTitle] : L"";
    subject.folders = FirstEntries(m_vecFolders, m_nFolderCount);
    subject.files = FirstEntries(m_vecFiles, m_nFileCount);
    subject.dateText = CurrentDateText();
    m_strAppDir = ProgramFolder();
    subject.appDir = m_strAppDir;
    subject.rootSource = m_rootSource;

    // A working folder that denies access may be swapped for the Documents folder, if the user agrees.
    std::optional<ReportFile> file(std::in_place);
    if (m_bOfferDocuments)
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
    m_strReportPath = file->FullPath();
    MachineProbes probes(*this);
    ProgressBarStepper progress(m_ctlProgress);
    StoppableSink stoppable(*file, m_bStopReport);
    ReportStartMarker sink(stoppable, *file, existed, m_nReportStart);
    if (!ComposeReport(subject, existed, probes, sink, progress, &m_nProblemCount))
        return false;
    return file->Close();
}

uint64_t CTarvikDlg::CountFiles(std::wstring folderPath, uint64_t& folderCount)
{
    Win32DirectorySearch search;
    return CountFolderTree(search, LongPathForm(folderPath), folderCount);
}
