#pragma once
// Drives the real Tarvik.exe from another process: starts it in a working folder, finds its
// dialogs and message boxes, reads their texts and presses their buttons. Every wait has a timeout
// so that a program that hangs fails the test instead of stalling the run.
#include <windows.h>

#include <string>
#include <vector>

class UiDriver {
public:
    UiDriver() = default;
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // Starts the program that sits beside the test program, in workFolder.
    bool Start(const std::wstring& workFolder);
    bool WaitForExit(DWORD timeoutMs = 10000);
    bool IsRunning() const;
    // The exit code of a program that has ended (a crash ends it with the exception's code).
    DWORD ExitCode() const;

    // A dialog or message box of the program with this caption, or null after the timeout.
    HWND WaitForDialog(const std::wstring& caption, DWORD timeoutMs = 10000) const;
    // Every visible dialog or message box of the program, for checks that nothing else is open.
    std::vector<HWND> OpenDialogs() const;

    static std::wstring Text(HWND window);
    static std::wstring ItemText(HWND dialog, int controlId);
    static std::wstring MessageText(HWND box);
    static bool IsItemVisible(HWND dialog, int controlId);
    static int GetCheck(HWND dialog, int controlId);

    static void Click(HWND dialog, int controlId);
    // Waits until a window is gone or hidden; false after the timeout.
    static bool WaitUntilClosed(HWND window, DWORD timeoutMs = 10000);
    // A key as the user presses it in the dialog (VK_ESCAPE, VK_RETURN).
    void PressKey(HWND dialog, WPARAM key) const;
    // The control of dialog that has the keyboard focus (a list, not the edit field inside it), or null.
    HWND FocusedControl(HWND dialog) const;
    // Waits until the focus is on the control; false after the timeout.
    bool WaitForFocus(HWND dialog, int controlId, DWORD timeoutMs = 10000) const;
    // Tells the dialog it was moved to a monitor drawn at dpi, with the window rectangle Windows suggests.
    bool SendDpiChange(HWND dialog, UINT dpi, const RECT& suggested) const;
    void PressEscape(HWND dialog) const { PressKey(dialog, VK_ESCAPE); }
    // The close box of the caption.
    static void CloseWindow(HWND dialog);
    static void SelectListEntry(HWND dialog, int controlId, int index);
    static void PostSysCommand(HWND dialog, WPARAM command);

    // A top-level window of a program that this program started (the report's viewer), or null after the
    // timeout: one that an earlier run's program opened late is not this run's.
    HWND WaitForWindowOfChild(const std::wstring& caption, DWORD timeoutMs = 15000) const;

    // In the folder picker: selects the folder as its tree would, then presses OK.
    bool ChooseFolder(const std::wstring& folder, DWORD timeoutMs = 15000) const;

    // Waits until a control's text is the expected one; answers the last text seen.
    static std::wstring WaitForItemText(HWND dialog, int controlId, const std::wstring& expected,
                                        DWORD timeoutMs = 10000);

    DWORD ProcessId() const { return m_process.dwProcessId; }

private:
    // A copy of bytes in the program's memory, for a message whose parameter points to them; null when
    // it cannot be made. The program's memory is released with the program.
    void* CopyIntoProgram(const void* bytes, SIZE_T size) const;

    PROCESS_INFORMATION m_process = {};
};

// A top-level window of any process with this caption, or null after the timeout.
HWND WaitForAnyWindow(const std::wstring& caption, DWORD timeoutMs = 10000);
// Ends the process that owns a window (the viewer the program opened).
void EndProcessOf(HWND window);
