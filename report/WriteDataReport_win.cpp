// The main window's report operations over the real machine.
#include <windows.h>

#include <ctime>

#include "app/FileHelpers.h"
#include "catalogue/TitleCatalogue.h"
#include "core/Paths.h"
#include "report/ReportComposer.h"
#include "report/ReportDate.h"
#include "report/ReportFile.h"
#include "report/SystemProbes.h"
#include "report/Win32DirectorySearch.h"
#include "ui/TarvikDlg.h"

namespace {
class MachineProbes : public ReportProbes {
public:
    explicit MachineProbes(CTarvikDlg& dialog) : m_dialog(dialog) {}

    std::wstring WindowsVersionName() override { return GetWindowsVersionName(); }
    std::wstring WindowsDirectory() override { return GetWindowsDirectoryText(); }
    std::wstring SystemDataText() override { return GetSystemDataText(); }
    std::wstring AccountName() override { return GetWindowsAccountName(); }
    std::wstring RegistryPermissions() override { return TestRegistryPermissions(); }
    std::wstring FileOwnerName(const std::wstring& path) override { return GetFileOwnerName(path); }
    int CountFiles(const std::wstring& folderPath, int& folderCount) override
    {
        return m_dialog.CountFiles(folderPath, folderCount);
    }
    bool FileExists(const std::wstring& path) override { return ::FileExists(path); }
    std::wstring DllXmlSection() override { return m_dialog.GetDllXmlSection(); }

private:
    CTarvikDlg& m_dialog;
};

class ProgressBarStepper : public ProgressStepper {
public:
    explicit ProgressBarStepper(const CProgressCtrl& bar) : m_bar(bar) {}
    void Step() override { m_bar.StepIt(); }

private:
    const CProgressCtrl& m_bar;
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

    ReportFile file;
    bool existed = false;
    if (!file.Open(existed))
        return false;
    MachineProbes probes(*this);
    ProgressBarStepper progress(m_ctlProgress);
    if (!ComposeReport(subject, existed, probes, file, progress))
        return false;
    return file.Close();
}

int CTarvikDlg::CountFiles(std::wstring folderPath, int& folderCount)
{
    Win32DirectorySearch search;
    return CountFolderTree(search, folderPath, folderCount);
}
