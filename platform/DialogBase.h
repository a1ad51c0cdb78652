#pragma once
#include <windows.h>

#include <string>

#include "platform/Controls.h"
#include "platform/UniqueHandles.h"

// Copies string members to their controls, or back, and attaches typed controls.
class CDataExchange {
public:
    CDataExchange(HWND dialog, bool saveAndValidate) : m_hDialog(dialog), m_bSaveAndValidate(saveAndValidate) {}

    void Text(int controlId, std::wstring& value) const;
    // Like Text for a multi-line static: each line feed of the value shows as a line break.
    void MultilineText(int controlId, std::wstring& value) const;
    void Control(int controlId, CWindowControl& control) const;

private:
    HWND m_hDialog;
    bool m_bSaveAndValidate;
};

// A modal dialog built from a template. The shared dialog procedure stores the object on
// WM_INITDIALOG and hands each message to the On... member of that object; it is also the one place
// where an exception from a handler is stopped before it reaches Windows: the user is told what
// failed and where, and the dialog stays open to be used or closed.
class CDialogBase {
public:
    explicit CDialogBase(UINT templateId) : m_nTemplateId(templateId) {}
    virtual ~CDialogBase() = default;
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    INT_PTR DoModal(HWND parent = nullptr);
    // The same from a template in memory rather than the program's resources.
    INT_PTR DoModalIndirect(const DLGTEMPLATE* dialogTemplate, HWND parent = nullptr);

    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND GetDlgItem(int controlId) const { return ::GetDlgItem(m_hWnd, controlId); }

    // Controls from string members (false) or string members from controls (true).
    void UpdateData(bool saveAndValidate);

    // The dots per inch the dialog is laid out for: its monitor's when it opened, then after each move
    // to a monitor of another scale.
    UINT Dpi() const { return m_nDpi; }

protected:
    virtual void DoDataExchange(CDataExchange&) {}
    virtual BOOL OnInitDialog();
    virtual bool OnCommand(WORD controlId, WORD notifyCode, HWND control);
    virtual HBRUSH OnCtlColor(HDC, HWND, UINT) { return nullptr; }
    virtual bool OnSysCommand(WPARAM, LPARAM) { return false; }
    virtual bool OnPaint() { return false; }
    virtual HICON OnQueryDragIcon() { return nullptr; }
    virtual void OnOK();
    virtual void OnCancel();
    // The dialog moved to a monitor drawn at dpi: the base scales every control and its font and takes
    // the window rectangle Windows suggests; a dialog that draws for its scale draws again after it.
    virtual void OnDpiChanged(UINT dpi, const RECT& suggested);
    // Any message the base does not dispatch; true when handled, with the answer in result.
    virtual bool OnOtherMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    // The handler of a message as the failure box names it.
    virtual std::wstring HandlerName(UINT message, WPARAM wParam) const;

    void End(INT_PTR result);

    HWND m_hWnd = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Answer(LRESULT result);
    void ShowHandlerFailure(UINT message, WPARAM wParam) noexcept;

    UINT m_nTemplateId;
    bool m_bShowingFailure = false;
    UINT m_nDpi = USER_DEFAULT_SCREEN_DPI;
    UniqueFont m_scaledFont; // the template's font at the current scale, once it has changed
};
