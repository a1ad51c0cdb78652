#pragma once
// Drives the real Tarvik.exe from another process: starts it in a working folder, finds its
// dialogs and message boxes, reads their texts and presses their buttons. Every wait has a timeout
// so that a program that hangs fails the test instead of stalling the run.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

class UiDriver {
public:
    // How long a wait for what must come lasts: an emulated 32-bit program on a busy machine can take many
    // seconds to show a window, and the waits are polled, so one that succeeds costs no more for it.
    static constexpr DWORD kPatientMs = 60000;

    UiDriver() = default;
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // Starts the program that sits beside the test program, in workFolder.
    bool Start(const std::wstring& workFolder);
    // Starts another program beside the test program with its arguments; with a console of its own (as a
    // double-click gives one) when newConsole.
    bool StartBeside(const std::wstring& programName, const std::wstring& arguments, const std::wstring& workFolder,
                     bool newConsole);
    bool WaitForExit(DWORD timeoutMs = kPatientMs);
    bool IsRunning() const;
    // The exit code of a program that has ended (a crash ends it with the exception's code).
    DWORD ExitCode() const;

    // A dialog or message box of the program with this caption, or null after the timeout.
    HWND WaitForDialog(const std::wstring& caption, DWORD timeoutMs = kPatientMs) const;
    // Every visible dialog or message box of the program, for checks that nothing else is open.
    std::vector<HWND> OpenDialogs() const;

    static std::wstring Text(HWND window);
    static std::wstring ItemText(HWND dialog, int controlId);
    static std::wstring MessageText(HWND box);
    static bool IsItemVisible(HWND dialog, int controlId);
    static int GetCheck(HWND dialog, int controlId);
    // Waits until a check box is in the state (BST_CHECKED, BST_UNCHECKED); false after the timeout.
    static bool WaitForCheck(HWND dialog, int controlId, int state, DWORD timeoutMs = kPatientMs);

    static void Click(HWND dialog, int controlId);
    // Waits until a window is gone or hidden; false after the timeout.
    static bool WaitUntilClosed(HWND window, DWORD timeoutMs = kPatientMs);
    // A key as the user presses it in the dialog (VK_ESCAPE, VK_RETURN).
    void PressKey(HWND dialog, WPARAM key) const;
    // The control of dialog that has the keyboard focus (a list, not the edit field inside it), or null.
    HWND FocusedControl(HWND dialog) const;
    // Waits until the focus is on the control; false after the timeout.
    bool WaitForFocus(HWND dialog, int controlId, DWORD timeoutMs = kPatientMs) const;
    // Tells the dialog it was moved to a monitor drawn at dpi, with the window rectangle Windows suggests.
    bool SendDpiChange(HWND dialog, UINT dpi, const RECT& suggested) const;
    void PressEscape(HWND dialog) const { PressKey(dialog, VK_ESCAPE); }
    // The close box of the caption.
    static void CloseWindow(HWND dialog);
    // The close as the dialog takes it (its Cancel command), sent and handled before this returns: the close
    // box only posts it, which leaves to chance whether a run still under way meets it.
    static bool CloseAndWaitUntilTaken(HWND dialog);
    // A progress bar's position and its last position.
    static void ProgressOf(HWND dialog, int controlId, int& position, int& last);
    static void SelectListEntry(HWND dialog, int controlId, int index);
    static void PostSysCommand(HWND dialog, WPARAM command);


    // In the folder picker: selects the folder as its tree would, then presses OK.
    bool ChooseFolder(const std::wstring& folder, DWORD timeoutMs = kPatientMs) const;

    // Waits until a control's text is the expected one; answers the last text seen.
    static std::wstring WaitForItemText(HWND dialog, int controlId, const std::wstring& expected,
                                        DWORD timeoutMs = kPatientMs);

    DWORD ProcessId() const { return m_process.dwProcessId; }

    // The processes the program started, and those they started in turn (a viewer, a file manager that
    // hands its folder on). Tests look only at these: a window of the same caption that an earlier run
    // in the same prefix opened late is never this run's.
    std::set<DWORD> StartedProcesses() const;
    // A visible top-level window with this caption of a process the program started, or null.
    HWND WaitForStartedWindow(const std::wstring& caption, DWORD timeoutMs = kPatientMs) const;
    // The report in the viewer the program opened, or null after the timeout.
    HWND WaitForViewer(DWORD timeoutMs = kPatientMs) const { return WaitForStartedWindow(kViewerCaption, timeoutMs); }
    // Ends every process the program started, until none is left; true when none outlived it.
    bool EndStartedProcesses() const;

    static constexpr const wchar_t* kViewerCaption = L"DataReport.txt - Notepad";

private:
    // A copy of bytes in the program's memory, for a message whose parameter points to them; null when
    // it cannot be made. The program's memory is released with the program.
    void* CopyIntoProgram(const void* bytes, SIZE_T size) const;

    PROCESS_INFORMATION m_process = {};
};

// Ends the process that owns a window (the viewer the program opened).
void EndProcessOf(HWND window);
