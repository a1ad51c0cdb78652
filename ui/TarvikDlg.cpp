#include "ui/TarvikDlg.h"

#include <shellapi.h>

#include <algorithm>
#include <string>

#include "catalogue/TitleCatalogue.h"
#include "core/TextFormat.h"
#include "platform/AppMessageBox.h"
#include "platform/ScreenScaling.h"
#include "platform/ShellFunctions.h"
#include "repairs/RepairRun_win.h"
#include "report/ReportComposer.h"
#include "res/resource.h"
#include "ui/AboutDlg.h"
#include "ui/Colours.h"
#include "ui/RepairDlg.h"

namespace {
const wchar_t* const kIntroText =
    L"This program will analyze the installation and operation data of the selected software that you have "
    L"installed on your system.\n\nMake sure you run this utility on the same drive and partition where Flight "
    L"Simulator resides.";
const wchar_t* const kStartPrompt =
    L"Press \"Start\" to begin data test.\n\nThe file DataReport.txt will be created in this folder.";
// Posted by the worker thread when the report, or the repairs, have ended.
constexpr UINT kReportFinishedMessage = WM_APP + 1;
constexpr UINT kRepairsFinishedMessage = WM_APP + 2;
// Posted when the title list closes, to be taken after the choice the closing made.
constexpr UINT kTitleListClosedMessage = WM_APP + 3;

// The pictures keep their own size at 100 % and grow with the screen's scale.
constexpr DialogPicture kPictures[] = {
    {IDC_MAIN_BANNER, IDB_MAIN_BANNER, IDB_MAIN_BANNER_2X, false},
    {IDC_DATA_DIAGRAM, IDB_DATA_DIAGRAM, IDB_DATA_DIAGRAM_2X, false},
};

// The text of a report file from offset to its end, read in the file's encoding with the file's line
// ends, or false when the file cannot be read.
bool ReadFileTextFrom(const std::wstring& path, unsigned long long offset, ReportEncoding encoding, std::wstring& text)
{
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER start = {};
    start.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN))
        return false;
    // Read whole before decoding, as a character or a line end may straddle two reads.
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr))
            return false;
        if (read == 0)
            break;
        bytes.append(buffer, read);
    }
    // The clipboard's text keeps the file's CR LF line ends, which the decoded text has as line feeds.
    text.clear();
    for (const wchar_t c : DecodeReportText(bytes, encoding)) {
        if (c == L'\n')
            text += L'\r';
        text += c;
    }
    return true;
}

// Another program may hold the clipboard for a moment: a few tries over about a second.
bool OpenClipboardWithRetries(HWND owner)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner))
            return true;
        Sleep(100);
    }
    return false;
}

enum class ClipboardResult { Copied, Busy, Failed };

ClipboardResult PutTextOnClipboard(HWND owner, const std::wstring& text)
{
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return ClipboardResult::Failed;
    if (void* target = GlobalLock(memory)) {
        memcpy(target, text.c_str(), bytes);
        GlobalUnlock(memory);
    } else {
        GlobalFree(memory);
        return ClipboardResult::Failed;
    }
    if (!OpenClipboardWithRetries(owner)) {
        GlobalFree(memory);
        return ClipboardResult::Busy;
    }
    EmptyClipboard();
    // Once set, the clipboard owns the memory.
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!set) {
        GlobalFree(memory);
        return ClipboardResult::Failed;
    }
    return ClipboardResult::Copied;
}
} // namespace

CTarvikDlg::CTarvikDlg()
    : CDialogBase(IDD_TARVIK_DIALOG), m_hIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TARVIK))),
      m_pictures(kPictures)
{
}

CTarvikDlg::~CTarvikDlg()
{
    // A report still running stops at its next block; m_reportThread waits for it.
    m_bStopReport = true;
}

void CTarvikDlg::DoDataExchange(CDataExchange& exchange)
{
    exchange.MultilineText(IDC_INTRO_TEXT, m_strIntroTxt);
    exchange.Control(IDC_TITLE_LIST, m_cbTitle);
    exchange.Text(IDC_SIM_TITLE, m_strSimTitle);
    exchange.Text(IDC_SIM_PATH, m_strSimPathTxt);
    exchange.Control(IDC_START, m_btnStart);
    exchange.MultilineText(IDC_START_TEXT, m_strStartTxt);
    exchange.Control(IDC_PROGRESS, m_ctlProgress);
    exchange.Control(IDOK, m_btnExit);
    exchange.Text(IDC_REPORT_PATH, m_strReportPathTxt);
    exchange.Text(IDC_PROBLEM_COUNT, m_strProblemsTxt);
    exchange.Control(IDC_COPY_REPORT, m_btnCopyReport);
    exchange.Control(IDC_OPEN_FOLDER, m_btnOpenFolder);
    exchange.Control(IDC_REPAIR, m_btnRepair);
}

BOOL CTarvikDlg::OnInitDialog()
{
    CDialogBase::OnInitDialog();

    if (HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE)) {
        wchar_t aboutText[64] = {};
        if (LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, aboutText, 64) > 0) {
            AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, aboutText);
        }
    }
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    m_strIntroTxt = kIntroText;
    m_hbrBack.Reset(CreateSolidBrush(kBackgroundColour));
    m_hbrWhite.Reset(CreateSolidBrush(kPanelColour));
    m_pictures.Draw(m_hWnd, Dpi());

    for (int i = 0; i <= kTitleCount; ++i)
        m_cbTitle.InsertString(i, g_strTitles[i]);
    m_cbTitle.SetCurSel(0);

    m_strSimTitle = FormatText(L"Simulator Platform:  %s", {m_strSimName});
    m_strSimPathTxt = FormatText(L"Path:  %s", {m_strSimPath});
    m_btnStart.ShowWindow(SW_HIDE);
    m_ctlProgress.ShowWindow(SW_HIDE);
    ShowReportOutcome(false);
    UpdateData(false);
    return TRUE;
}

bool CTarvikDlg::OnCommand(WORD controlId, WORD notifyCode, HWND control)
{
    if (controlId == IDC_TITLE_LIST && notifyCode == CBN_SELCHANGE) {
        OnSelchangeTitle();
        return true;
    }
    if (controlId == IDC_TITLE_LIST && notifyCode == CBN_KILLFOCUS) {
        // The title's text stays highlighted after the focus moves on where the list does not hide it itself.
        SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
        return true;
    }
    if (controlId == IDC_TITLE_LIST && notifyCode == CBN_CLOSEUP) {
        // A title picked from the list dropped ends the step; arrowing through the closed list does not.
        PostMessageW(m_hWnd, kTitleListClosedMessage, 0, 0);
        return true;
    }
    if (controlId == IDC_START && notifyCode == BN_CLICKED) {
        OnBnClickedStart();
        return true;
    }
    if (controlId == IDC_COPY_REPORT && notifyCode == BN_CLICKED) {
        OnBnClickedCopyReport();
        return true;
    }
    if (controlId == IDC_OPEN_FOLDER && notifyCode == BN_CLICKED) {
        OnBnClickedOpenFolder();
        return true;
    }
    if (controlId == IDC_REPAIR && notifyCode == BN_CLICKED) {
        OnBnClickedRepair();
        return true;
    }
    return CDialogBase::OnCommand(controlId, notifyCode, control);
}

void CTarvikDlg::ReturnToOpenedState()
{
    m_vecFolders.clear();
    m_vecFiles.clear();
    m_btnStart.ShowWindow(SW_HIDE);
    m_ctlProgress.ShowWindow(SW_HIDE);
    m_strStartTxt.clear();
    ShowReportOutcome(false);
    UpdateData(false);
    UpdateDefaultButton();
}

// The report's path, its problem count and the two buttons on it, shown only after a report was written.
void CTarvikDlg::ShowReportOutcome(bool show)
{
    if (show) {
        m_strReportPathTxt = m_strReportPath;
        m_strProblemsTxt = FormatText(L"Problems found: %d", {m_nProblemCount});
    } else {
        m_strReportPathTxt.clear();
        m_strProblemsTxt.clear();
    }
    const int command = show ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_REPORT_PATH, IDC_PROBLEM_COUNT})
        ::ShowWindow(::GetDlgItem(m_hWnd, id), command);
    m_btnCopyReport.ShowWindow(command);
    m_btnOpenFolder.ShowWindow(command);
    // Offered only where a problem of the report has a repair.
    m_btnRepair.ShowWindow(show && !m_repairPlan.offers.empty() ? SW_SHOW : SW_HIDE);
}

void CTarvikDlg::OnBnClickedCopyReport()
{
    if (m_reportThread.IsRunning() || m_strReportPath.empty())
        return;
    std::wstring report;
    if (!ReadFileTextFrom(m_strReportPath, m_nReportStart, m_reportEncoding, report)) {
        AppMessageBox(L"The report could not be read from " + m_strReportPath + L".", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    switch (PutTextOnClipboard(m_hWnd, report)) {
    case ClipboardResult::Copied:
        AppMessageBox(L"The report was copied to the clipboard.", MB_OK | MB_ICONINFORMATION);
        return;
    case ClipboardResult::Busy:
        AppMessageBox(L"The report could not be copied: another program is using the clipboard. Please try again.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    case ClipboardResult::Failed:
        AppMessageBox(L"The report could not be copied to the clipboard.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
}

void CTarvikDlg::OnBnClickedOpenFolder()
{
    if (m_reportThread.IsRunning() || m_strReportPath.empty())
        return;
    // Explorer opens the folder with the report selected.
    const std::wstring arguments = L"/select,\"" + m_strReportPath + L"\"";
    const auto result = reinterpret_cast<INT_PTR>(
        late::ShellExecuteW(m_hWnd, L"open", L"explorer.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL));
    if (result <= 32)
        AppMessageBox(L"The folder of " + m_strReportPath + L" could not be opened.", MB_OK | MB_ICONEXCLAMATION);
}

void CTarvikDlg::OnSelchangeTitle()
{
    // The list is disabled during a run: the report reads the title's lists.
    if (m_reportThread.IsRunning())
        return;
    m_nTitle = m_cbTitle.GetCurSel();
    ReturnToOpenedState();
    // "Select" is the list's own first entry: choosing it again just clears the choice.
    if (m_nTitle == 0)
        return;

    std::wstring refusal;
    switch (GetTitleEntry(m_nTitle, m_nPlatform, m_vecFolders, m_vecFiles, refusal)) {
    case TitleInvalid:
        MessageBoxW(m_hWnd, L"Internal Error!\n\nThis program will now close.", L"Data Test", MB_OK | MB_ICONERROR);
        OnOK();
        return;
    case TitleRefused:
        MessageBoxW(m_hWnd, refusal.c_str(), L"Data Test", MB_OK | MB_ICONINFORMATION);
        return;
    case TitleAccepted:
        m_btnStart.ShowWindow(SW_SHOW);
        m_strStartTxt = kStartPrompt;
        UpdateData(false);
        UpdateDefaultButton();
        return;
    }
}

void CTarvikDlg::OnBnClickedStart()
{
    if (m_reportThread.IsRunning())
        return;
    m_nFolderCount = static_cast<int>(m_vecFolders.size());
    m_nFileCount = static_cast<int>(m_vecFiles.size());
    if (m_nTitle < 1) {
        AppMessageBox(L"No software title selected.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The controls go off before the bar shows and come back after it is hidden: while the bar is
    // visible, nothing can start a second run or change what this one reads.
    EnableReportControls(false);
    m_ctlProgress.SetRange(0,
                           ReportProgressSteps(static_cast<size_t>(m_nFolderCount), static_cast<size_t>(m_nFileCount)));
    m_ctlProgress.SetStep(1);
    m_ctlProgress.SetPos(1);
    m_ctlProgress.ShowWindow(SW_SHOW);
    // Keys still reach the window during the run (Esc closes it): the bar holds the focus.
    SetFocus(m_ctlProgress.GetSafeHwnd());
    m_btnStart.ShowWindow(SW_HIDE);
    m_strStartTxt.clear();
    ShowReportOutcome(false);

    m_bStopReport = false;
    m_bCloseAfterReport = false;
    m_bReportWritten = false;
    m_bOfferDocuments = true;
    // The report's boxes (file errors, the loader list) are shown by this window, on this thread.
    m_boxHost.emplace(m_hWnd);
    m_reportThread.Start([this] { m_bReportWritten = WriteDataReport(); }, m_hWnd, kReportFinishedMessage);
}

void CTarvikDlg::OnReportFinished()
{
    m_reportThread.Wait();
    m_boxHost.reset();
    const std::exception_ptr failure = m_reportThread.TakeFailure();
    m_ctlProgress.ShowWindow(SW_HIDE);
    if (m_bCloseAfterReport) {
        End(IDCANCEL);
    } else if (m_bReportWritten) {
        m_strStartTxt = FormatText(L"Software Data report for the %s successfully created.", {g_strTitles[m_nTitle]});
        ShowReportOutcome(true);
        UpdateData(false);
        late::ShellExecuteW(nullptr, L"open", m_strReportPath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    UpdateData(false);
    EnableReportControls(true);
    // The window is usable again; the dialog's boundary now tells the user what stopped the report.
    if (failure)
        std::rethrow_exception(failure);
}

void CTarvikDlg::EnableReportControls(bool enable)
{
    m_btnStart.EnableWindow(enable);
    m_cbTitle.EnableWindow(enable);
    m_btnExit.EnableWindow(enable);
    m_btnCopyReport.EnableWindow(enable);
    m_btnOpenFolder.EnableWindow(enable);
    m_btnRepair.EnableWindow(enable);
    if (enable)
        FocusNextStep();
}

void CTarvikDlg::UpdateDefaultButton()
{
    int button = IDOK;
    if (IsWindowVisible(m_btnStart.GetSafeHwnd()))
        button = IDC_START;
    else if (IsWindowVisible(m_btnCopyReport.GetSafeHwnd()))
        button = IDC_COPY_REPORT;
    SendMessageW(m_hWnd, DM_SETDEFID, static_cast<WPARAM>(button), 0);
}

// "Start" once a title is chosen, "Copy report" once the report is written, else the title list.
void CTarvikDlg::FocusNextStep()
{
    UpdateDefaultButton();
    HWND next = m_cbTitle.GetSafeHwnd();
    if (IsWindowVisible(m_btnCopyReport.GetSafeHwnd()))
        next = m_btnCopyReport.GetSafeHwnd();
    else if (IsWindowVisible(m_btnStart.GetSafeHwnd()))
        next = m_btnStart.GetSafeHwnd();
    SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
}

void CTarvikDlg::OnDpiChanged(UINT dpi, const RECT& suggested)
{
    CDialogBase::OnDpiChanged(dpi, suggested);
    m_pictures.Draw(m_hWnd, Dpi());
}

void CTarvikDlg::OnOK()
{
    // "Exit" is disabled during a run; Enter does not end it either.
    if (m_reportThread.IsRunning())
        return;
    CDialogBase::OnOK();
}

void CTarvikDlg::OnCancel()
{
    if (m_reportThread.IsRunning()) {
        // Closed during a run: the report stops between two blocks, so the file keeps whole blocks,
        // and the window closes when the run has ended.
        m_bCloseAfterReport = true;
        m_bStopReport = true;
        return;
    }
    CDialogBase::OnCancel();
}

bool CTarvikDlg::OnOtherMessage(UINT message, WPARAM, LPARAM, LRESULT& result)
{
    if (message == kReportFinishedMessage)
        OnReportFinished();
    else if (message == kTitleListClosedMessage && !m_reportThread.IsRunning() &&
             IsWindowVisible(m_btnStart.GetSafeHwnd()))
        FocusNextStep();
    else if (message == kRepairsFinishedMessage)
        OnRepairsFinished();
    else
        return false;
    result = 0;
    return true;
}

std::wstring CTarvikDlg::HandlerName(UINT message, WPARAM wParam) const
{
    if (message == kReportFinishedMessage)
        return L"WriteDataReport";
    if (message == kRepairsFinishedMessage)
        return L"Repair";
    return CDialogBase::HandlerName(message, wParam);
}

void CTarvikDlg::OnBnClickedRepair()
{
    if (m_reportThread.IsRunning() || m_repairPlan.offers.empty())
        return;
    // The dialog's counts are those the repairs will find: each file is read again, whole, first; what its repair
    // would refuse is not offered.
    std::vector<RepairResult> refused;
    {
        const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        m_repairPlan = ReviewRepairOffers(m_repairPlan, refused);
        SetCursor(previous);
    }
    for (const RepairResult& result : refused)
        m_withdrawnRepairs.push_back(result.offer);
    if (m_repairPlan.offers.empty()) {
        ShowReportOutcome(true);
        MessageBoxW(m_hWnd, ComposeRepairMessage(refused).c_str(), L"Data Test", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::wstring stamp = RepairStamp();
    CRepairDlg dialog(m_repairPlan.offers, stamp);
    if (dialog.DoModal(m_hWnd) != IDOK || dialog.chosen.empty())
        return;
    m_repairResults = std::move(refused);
    EnableReportControls(false);
    m_bStopReport = false;
    m_bCloseAfterReport = false;
    m_boxHost.emplace(m_hWnd);
    m_reportThread.Start([this, chosen = dialog.chosen, stamp] { MakeRepairs(chosen, stamp); }, m_hWnd,
                         kRepairsFinishedMessage);
}

void CTarvikDlg::OnRepairsFinished()
{
    m_reportThread.Wait();
    m_boxHost.reset();
    const std::exception_ptr failure = m_reportThread.TakeFailure();
    if (m_bCloseAfterReport) {
        End(IDCANCEL);
        return;
    }
    ShowReportOutcome(true);
    UpdateData(false);
    EnableReportControls(true);
    if (failure)
        std::rethrow_exception(failure);
    const bool allDone = std::all_of(m_repairResults.begin(), m_repairResults.end(),
                                     [](const RepairResult& result) { return result.done; });
    const std::wstring message = ComposeRepairMessage(m_repairResults) +
                                 (m_repairRecordNote.empty() ? std::wstring() : L"\n\n" + m_repairRecordNote);
    MessageBoxW(m_hWnd, message.c_str(), L"Data Test",
                MB_OK | (allDone && m_repairRecordNote.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
}

HBRUSH CTarvikDlg::OnCtlColor(HDC dc, HWND control, UINT kind)
{
    if (IsHighContrastOn())
        return nullptr;
    SetTextColor(dc, kTextColour);
    // The title list and its edit and drop-down parts are the one area drawn on white.
    HWND list = m_cbTitle.GetSafeHwnd();
    if (list && (control == list || IsChild(list, control) || GetDlgCtrlID(control) == IDC_TITLE_LIST)) {
        SetBkColor(dc, kPanelColour);
        return m_hbrWhite.Get();
    }
    if (kind != CTLCOLOR_DLG)
        SetBkColor(dc, kBackgroundColour);
    return m_hbrBack.Get();
}

bool CTarvikDlg::OnSysCommand(WPARAM command, LPARAM)
{
    if ((command & 0xFFF0) != IDM_ABOUTBOX)
        return false;
    CAboutDlg about;
    about.DoModal(m_hWnd);
    return true;
}

bool CTarvikDlg::OnPaint()
{
    if (!IsIconic(m_hWnd))
        return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(m_hWnd, &client);
    int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return true;
}

HICON CTarvikDlg::OnQueryDragIcon()
{
    return m_hIcon;
}
