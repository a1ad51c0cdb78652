// The main window's report operations: the window gathers what the user chose and hands it on.
#include <algorithm>

#include "catalogue/TitleCatalogue.h"
#include "probes/FileHelpers.h"
#include "probes/Win32DirectorySearch.h"
#include "report/LoaderListCapture.h"
#include "report/ReportRun.h"
#include "ui/TarvikDlg.h"

namespace {
// The report runs on a worker thread: each step is posted to the bar, which the window's thread
// draws in turn.
class ProgressBarStepper : public ProgressStepper {
public:
    explicit ProgressBarStepper(const CProgressCtrl& bar) : m_bar(bar) {}
    void Step() override { m_bar.StepItFromAnyThread(); }

private:
    const CProgressCtrl& m_bar;
};

// The first count entries of a list, as "Start" recorded them.
std::vector<std::wstring> FirstEntries(const std::vector<std::wstring>& list, int count)
{
    size_t kept = count < 0 ? 0 : std::min(list.size(), static_cast<size_t>(count));
    return std::vector<std::wstring>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kept));
}
} // namespace

ReportSubject CTarvikDlg::CurrentSubject()
{
    ReportSubject subject;
    subject.platform = m_nPlatform;
    subject.simName = m_strSimName;
    subject.simPath = m_strSimPath;
    subject.titleName = m_nTitle >= 1 && m_nTitle <= kTitleCount ? g_strTitles[m_nTitle] : L"";
    subject.folders = FirstEntries(m_vecFolders, m_nFolderCount);
    subject.files = FirstEntries(m_vecFiles, m_nFileCount);
    subject.dateText = CurrentReportDate();
    m_strAppDir = ProgramFolder();
    subject.appDir = m_strAppDir;
    subject.rootSource = m_rootSource;
    subject.title = m_nTitle;
    return subject;
}

bool CTarvikDlg::WriteDataReport()
{
    const ReportSubject subject = CurrentSubject();
    ProgressBarStepper progress(m_ctlProgress);
    // A run that fails early leaves what the last report recorded.
    ReportRunOutcome outcome{m_strReportPath, m_nProblemCount, m_nReportStart, m_reportEncoding, m_repairPlan};
    const bool written = RunDataReport(subject, {m_hWnd, m_bOfferDocuments}, progress, m_bStopReport, outcome);
    m_strReportPath = outcome.reportPath;
    m_nReportStart = outcome.reportStart;
    m_reportEncoding = outcome.reportEncoding;
    m_nProblemCount = outcome.problemCount;
    m_repairPlan = written ? outcome.repairs : RepairPlan();
    m_withdrawnRepairs.clear();
    return written;
}

uint64_t CTarvikDlg::CountFiles(std::wstring folderPath, uint64_t& folderCount)
{
    return CountFilesOnDisk(folderPath, folderCount);
}

std::wstring CTarvikDlg::GetDllXmlSection()
{
    return CaptureLoaderList(m_nPlatform, m_hWnd);
}

bool CTarvikDlg::WriteDllXmlSection(ReportSink& sink)
{
    return WriteLoaderList(m_nPlatform, m_hWnd, L"\n\n", sink);
}
