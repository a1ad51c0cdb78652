// The main window's repairs, on its worker thread: made, written below the report, and checked again.
#include "repairs/RepairRun_win.h"
#include "report/ReportRun.h"
#include "ui/TarvikDlg.h"

void CTarvikDlg::MakeRepairs(const std::vector<RepairOffer>& chosen, const std::wstring& stamp)
{
    m_repairResults = RunRepairs(m_repairPlan, chosen, stamp, m_bStopReport);
    // The checks run again so that the window's count is true; a close skips them.
    std::optional<size_t> problemsAfter;
    int count = 0;
    RepairPlan plan;
    if (!m_bStopReport && RecheckSupport(CurrentSubject(), m_hWnd, m_bStopReport, count, plan)) {
        m_nProblemCount = count;
        m_repairPlan = std::move(plan);
        problemsAfter = static_cast<size_t>(count);
    }
    // Support sees what changed, whatever else happens.
    AppendToReportAt(m_strReportPath, ComposeRepairsBlock(m_repairResults, CurrentReportDate(), problemsAfter));
}
