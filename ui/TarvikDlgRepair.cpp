// The main window's repairs, on its worker thread: made, written below the report, and checked again.
#include "checks/repairs/RepairOffers.h"
#include "core/Paths.h"
#include "core/TextFormat.h"
#include "probes/FileHelpers.h"
#include "repairs/RepairRun_win.h"
#include "report/ReportRun.h"
#include "ui/TarvikDlg.h"

namespace {
// A report held open by another program is waited for this long before the block goes elsewhere.
constexpr int kRecordAttempts = 20;
constexpr DWORD kRecordWaitMilliseconds = 250;

// Whether another program holds the file open so that it cannot be written: asked without a word to the user, as
// the report's own writing would put up a box for each try.
bool HeldOpen(const std::wstring& path)
{
    const HANDLE file = CreateFileW(LongPathForm(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Appends the REPAIRS block to the report, or, when the report stays held open, writes it to a file of its own
// beside it: support must see what changed. Answers what the message box adds, empty when the report took it.
std::wstring RecordRepairs(const std::wstring& reportPath, const std::wstring& block, const std::wstring& stamp)
{
    for (int attempt = 0; attempt < kRecordAttempts && HeldOpen(reportPath); ++attempt)
        Sleep(kRecordWaitMilliseconds);
    const bool held = HeldOpen(reportPath);
    if (!held && AppendToReportAt(reportPath, block))
        return {};
    const std::wstring elsewhere = WithTrailingBackslash(FolderOfPath(reportPath)) + L"DataReport-repairs-" + stamp +
                                   L".txt";
    if (AppendToReportAt(elsewhere, block))
        return FormatText(held ? L"The record of these repairs could not be added to %s, which another program "
                                 L"holds open; it was written to %s instead."
                               : L"The record of these repairs could not be added to %s; it was written to %s instead.",
                          {reportPath, elsewhere});
    return FormatText(L"The record of these repairs could not be added to %s, nor written beside it.", {reportPath});
}
} // namespace

void CTarvikDlg::MakeRepairs(const std::vector<RepairOffer>& chosen, const std::wstring& stamp)
{
    // Those refused before the dialog come first.
    std::vector<RepairResult> made = RunRepairs(m_repairPlan, chosen, stamp, m_bStopReport);
    m_repairResults.insert(m_repairResults.end(), made.begin(), made.end());
    for (const RepairResult& result : made)
        if (!result.done)
            m_withdrawnRepairs.push_back(result.offer);
    // The checks run again so that the window's count is true; a close skips them.
    std::optional<size_t> problemsAfter;
    int count = 0;
    RepairPlan plan;
    if (!m_bStopReport && RecheckSupport(CurrentSubject(), m_hWnd, m_bStopReport, count, plan)) {
        m_nProblemCount = count;
        m_repairPlan = std::move(plan);
        problemsAfter = static_cast<size_t>(count);
    }
    WithdrawOffers(m_repairPlan, m_withdrawnRepairs);
    m_repairRecordNote =
        RecordRepairs(m_strReportPath, ComposeRepairsBlock(m_repairResults, CurrentReportDate(), problemsAfter), stamp);
}
