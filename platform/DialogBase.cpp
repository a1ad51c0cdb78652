#include "DialogBase.h"

#include <exception>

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
    } catch (const std::exception&) {
        // Nothing may unwind through Windows; an unexpected failure closes the dialog instead.
        EndDialog(hwnd, -1);
        return TRUE;
    }
}

INT_PTR CDialogBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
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
        if (OnSysCommand(wParam, lParam)) {
            SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    case WM_PAINT:
        return OnPaint() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(OnQueryDragIcon());
    default:
        return FALSE;
    }
}
