#pragma once
#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/DialogBase.h"
#include "platform/DialogPictures.h"
#include "platform/UiThreadBox.h"
#include "platform/UniqueHandles.h"
#include "platform/WorkerThread.h"
#include "checks/common/RepairOffer.h"
#include "report/ReportComposer.h"
#include "report/ReportEncoding.h"
#include "repairs/RepairOutcome.h"
#include "sim/SimRootLocations.h"

class ReportSink;

// The main window: shows the platform and root, offers the titles, and writes the report.
// Start-up fills m_nPlatform, m_strSimName and m_strSimPath before running it.
// "Start" writes the report on a worker thread: the window goes on painting and answering, with
// "Start", the title list and "Exit" disabled until the run ends; a close during the run stops it
// between two blocks and closes the window once it has stopped.
class CTarvikDlg : public CDialogBase {
public:
    CTarvikDlg();
    ~CTarvikDlg() override;

    bool WriteDataReport();
    uint64_t CountFiles(std::wstring folderPath, uint64_t& folderCount);
    std::wstring GetDllXmlSection();
    // The report's loader-list block, streamed from dll.xml to sink.
    bool WriteDllXmlSection(ReportSink& sink);

    HICON m_hIcon;
    UniqueBrush m_hbrBack;
    UniqueBrush m_hbrWhite;
    std::wstring m_strIntroTxt;
    std::wstring m_strSimPath;
    std::wstring m_strSimName;
    std::wstring m_strAppDir;
    // How start-up found m_strSimPath, for the report's support checks.
    SimRootSource m_rootSource;
    CComboBox m_cbTitle;
    std::wstring m_strSimTitle;
    std::wstring m_strSimPathTxt;
    std::vector<std::wstring> m_vecFolders;
    std::vector<std::wstring> m_vecFiles;
    int m_nPlatform = 0;
    CButton m_btnStart;
    std::wstring m_strStartTxt;
    CProgressCtrl m_ctlProgress;
    int m_nTitle = 0;
    int m_nFolderCount = 0;
    int m_nFileCount = 0;
    // Where the last report went, how many problems its support checks found, and the byte where its
    // first line starts in that file (after an appended report's separator).
    std::wstring m_strReportPath;
    int m_nProblemCount = 0;
    unsigned long long m_nReportStart = 0;
    ReportEncoding m_reportEncoding = ReportEncoding::Utf8; // how "Copy report" reads the file back
    std::wstring m_strReportPathTxt;
    std::wstring m_strProblemsTxt;
    CButton m_btnCopyReport;
    CButton m_btnOpenFolder;
    // What the last report's checks offer to put right, and the button that offers it.
    RepairPlan m_repairPlan;
    CButton m_btnRepair;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD controlId, WORD notifyCode, HWND control) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT kind) override;
    bool OnSysCommand(WPARAM command, LPARAM lParam) override;
    bool OnPaint() override;
    HICON OnQueryDragIcon() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDpiChanged(UINT dpi, const RECT& suggested) override;
    bool OnOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    std::wstring HandlerName(UINT message, WPARAM wParam) const override;

    void OnSelchangeTitle();
    void OnBnClickedStart();

private:
    void ReturnToOpenedState();
    void EnableReportControls(bool enable);
    // The keyboard follows the user's steps: Enter presses the button of the step the user is at, and
    // the focus moves on to it when a step ends.
    void UpdateDefaultButton();
    void FocusNextStep();
    void OnReportFinished();
    void ShowReportOutcome(bool show);
    void OnBnClickedCopyReport();
    void OnBnClickedOpenFolder();
    // The repairs: chosen in the Repair dialog, made on the worker thread, then the checks run again.
    ReportSubject CurrentSubject();
    void OnBnClickedRepair();
    void MakeRepairs(const std::vector<RepairOffer>& chosen, const std::wstring& stamp);
    void OnRepairsFinished();

    CButton m_btnExit;
    CDialogPictures m_pictures;
    std::atomic<bool> m_bStopReport{false};
    bool m_bReportWritten = false;
    bool m_bCloseAfterReport = false;
    // A report started from the window offers the Documents folder when the working folder is denied;
    // one written without "Start" keeps the plain error box.
    bool m_bOfferDocuments = false;
    std::vector<RepairResult> m_repairResults;
    // Repairs refused once, before the dialog or when made: not offered again until the next report.
    std::vector<RepairOffer> m_withdrawnRepairs;
    // Where the REPAIRS block went when DataReport.txt could not take it, for the message box; empty when it did.
    std::wstring m_repairRecordNote;
    std::optional<UiThreadBoxHost> m_boxHost;
    // Last, so that it waits for a running report before anything the report reads goes away.
    CWorkerThread m_reportThread;
};
