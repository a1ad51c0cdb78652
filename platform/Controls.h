#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

// Typed views of a dialog's controls, attached once the dialog exists.
class CWindowControl {
public:
    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    void ShowWindow(int command) const { ::ShowWindow(m_hWnd, command); }
    void EnableWindow(bool enable) const { ::EnableWindow(m_hWnd, enable ? TRUE : FALSE); }

protected:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return SendMessageW(m_hWnd, message, wParam, lParam);
    }

    HWND m_hWnd = nullptr;
};

class CButton : public CWindowControl {
public:
    int GetCheck() const { return static_cast<int>(Send(BM_GETCHECK)); }
    void SetCheck(int state) const { Send(BM_SETCHECK, static_cast<WPARAM>(state)); }
};

class CComboBox : public CWindowControl {
public:
    int InsertString(int index, const wchar_t* text) const
    {
        return static_cast<int>(Send(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    int GetCurSel() const { return static_cast<int>(Send(CB_GETCURSEL)); }
    void SetCurSel(int index) const { Send(CB_SETCURSEL, static_cast<WPARAM>(index)); }
};

class CProgressCtrl : public CWindowControl {
public:
    void SetRange(int lower, int upper) const { Send(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetStep(int step) const { Send(PBM_SETSTEP, static_cast<WPARAM>(step)); }
    void SetPos(int position) const { Send(PBM_SETPOS, static_cast<WPARAM>(position)); }
    int GetPos() const { return static_cast<int>(Send(PBM_GETPOS)); }
    void StepIt() const { Send(PBM_STEPIT); }
    // A step from any thread: on another thread than the bar's it is posted, and the bar's own
    // thread draws it in turn, after the steps before it.
    void StepItFromAnyThread() const
    {
        if (GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId())
            StepIt();
        else
            PostMessageW(m_hWnd, PBM_STEPIT, 0, 0);
    }
};
