#include "platform/DialogBase.h"

#include "core/TextFormat.h"
#include "platform/FailureBox.h"
#include "platform/ScreenScaling.h"
#include "platform/UiThreadBox.h"

void CDataExchange::Text(int controlId, std::wstring& value) const
{
    HWND control = GetDlgItem(m_hDialog, controlId);
    if (!m_bSaveAndValidate) {
        SetWindowTextW(control, value.c_str());
        return;
    }
    int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int copied = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    value = std::move(text);
}

void CDataExchange::MultilineText(int controlId, std::wstring& value) const
{
    std::wstring shown;
    if (!m_bSaveAndValidate) {
        for (wchar_t c : value) {
            if (c == L'\n')
                shown += L'\r';
            shown += c;
        }
        Text(controlId, shown);
        return;
    }
    Text(controlId, shown);
    value.clear();
    for (wchar_t c : shown) {
        if (c != L'\r')
            value += c;
    }
}

void CDataExchange::Control(int controlId, CWindowControl& control) const
{
    control.Attach(GetDlgItem(m_hDialog, controlId));
}

INT_PTR CDialogBase::DoModal(HWND parent)
{
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nTemplateId), parent, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CDialogBase::DoModalIndirect(const DLGTEMPLATE* dialogTemplate, HWND parent)
{
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, parent, DialogProc,
                                   reinterpret_cast<LPARAM>(this));
}

void CDialogBase::UpdateData(bool saveAndValidate)
{
    CDataExchange exchange(m_hWnd, saveAndValidate);
    DoDataExchange(exchange);
}

BOOL CDialogBase::OnInitDialog()
{
    UpdateData(false);
    return TRUE;
}

bool CDialogBase::OnCommand(WORD controlId, WORD notifyCode, HWND)
{
    if (notifyCode != BN_CLICKED)
        return false;
    if (controlId == IDOK) {
        OnOK();
        return true;
    }
    if (controlId == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void CDialogBase::OnOK()
{
    UpdateData(true);
    End(IDOK);
}

void CDialogBase::OnCancel()
{
    End(IDCANCEL);
}

void CDialogBase::OnDpiChanged(UINT dpi, const RECT& suggested)
{
    if (dpi == 0 || dpi == m_nDpi)
        return;
    UniqueFont font(ScaleFont(reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)), m_nDpi, dpi));
    RescaleDialog(m_hWnd, m_nDpi, dpi, font.Get(), suggested);
    // The font before is released only now that no control uses it any more.
    if (font)
        m_scaledFont = std::move(font);
    m_nDpi = dpi;
}

void CDialogBase::End(INT_PTR result)
{
    EndDialog(m_hWnd, result);
}

INT_PTR CALLBACK CDialogBase::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialogBase* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialogBase*>(lParam);
        dialog->m_hWnd = hwnd;
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    } else {
        dialog = reinterpret_cast<CDialogBase*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (!dialog)
        return FALSE;
    try {
        return dialog->HandleMessage(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through Windows. The user is told what failed, and the dialog stays
        // open: the program is never left without a window, nor the user without a way out.
        dialog->ShowHandlerFailure(message, wParam);
        return message == WM_INITDIALOG ? TRUE : FALSE;
    }
}

void CDialogBase::ShowHandlerFailure(UINT message, WPARAM wParam) noexcept
{
    const std::wstring what = DescribeCurrentException();
    // A failure inside the box's own loop (a repaint) would stack boxes: the first one speaks for it.
    if (m_bShowingFailure)
        return;
    m_bShowingFailure = true;
    std::wstring where;
    try {
        wchar_t caption[256] = {};
        GetWindowTextW(m_hWnd, caption, 256);
        where = FormatText(L"Dialog \"%s\", %s", {caption, HandlerName(message, wParam)});
    } catch (...) {
        // The box still says what failed.
    }
    ShowFailureBox(m_hWnd, what, where);
    m_bShowingFailure = false;
}

std::wstring CDialogBase::HandlerName(UINT message, WPARAM wParam) const
{
    switch (message) {
    case WM_INITDIALOG:
        return L"OnInitDialog";
    case WM_COMMAND:
        return FormatText(L"OnCommand (control %d)", {static_cast<int>(LOWORD(wParam))});
    case WM_SYSCOMMAND:
        return L"OnSysCommand";
    case WM_PAINT:
        return L"OnPaint";
    case WM_QUERYDRAGICON:
        return L"OnQueryDragIcon";
    case WM_DPICHANGED:
        return L"OnDpiChanged";
    default:
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
            return L"OnCtlColor";
        return FormatText(L"message %d", {static_cast<int>(message)});
    }
}

INT_PTR CDialogBase::Answer(LRESULT result)
{
    // A dialog procedure hands a message's answer over through DWLP_MSGRESULT.
    SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CDialogBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        m_nDpi = GetWindowDpi(m_hWnd);
        TakeOverDialogRescaling(m_hWnd);
        return OnInitDialog();
    case WM_DPICHANGED:
        OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return Answer(0);
    case WM_SYSCOLORCHANGE:
        // A high-contrast theme switched on or off: every control asks for its colours again.
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return FALSE;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORMSGBOX:
        // A dialog procedure answers colour messages with the brush itself.
        return reinterpret_cast<INT_PTR>(
            OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message - WM_CTLCOLORMSGBOX));
    case WM_SYSCOMMAND:
        return OnSysCommand(wParam, lParam) ? Answer(0) : FALSE;
    case WM_PAINT:
        return OnPaint() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(OnQueryDragIcon());
    default: {
        LRESULT result = 0;
        // A box that a worker thread asks for is shown here, on the dialog's own thread.
        if (AnswerUiThreadBox(m_hWnd, message, lParam, result) || OnOtherMessage(message, wParam, lParam, result))
            return Answer(result);
        return FALSE;
    }
    }
}
