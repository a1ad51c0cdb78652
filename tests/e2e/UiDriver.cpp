/*
 * Launches the program under test as a child process and drives its windows from outside, keeping
 * the process handles in m_process until the destructor ends and closes them. Window lookups
 * enumerate top-level windows through CollectWindow, filtered by owning process, visibility,
 * dialog class and caption. The waits poll every kPollMs until a deadline taken from GetTickCount.
 * Messages whose parameter is a pointer get their data copied into the program's address space
 * first. The processes the program starts are found by walking parent links in a process snapshot,
 * so they can be awaited and ended with it.
 */
#include "tests/e2e/UiDriver.h"

#include <commctrl.h>
#include <shlobj.h>
#include <tlhelp32.h>

namespace {
// Polling interval shared by every wait loop; a successful wait overshoots its condition by at
// most this much.
constexpr DWORD kPollMs = 50;

struct WindowSearch {
    // Rebuilt for each search, so a wait for started processes sees children that appeared since
    // the last poll.
    std::set<DWORD> processIds;
    // Null accepts any caption, as OpenDialogs uses it.
    const std::wstring* caption;
    bool dialogsOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param)
{
    // Returning TRUE on every path keeps EnumWindows going, so found collects every match in
    // enumeration order, not just the first.
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (!search->processIds.count(processId))
        return TRUE;
    if (!IsWindowVisible(window))
        return TRUE;
    if (search->dialogsOnly) {
        // "#32770" is the system class of standard dialogs and message boxes; any other class is
        // skipped here.
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        if (wcscmp(className, L"#32770") != 0)
            return TRUE;
    }
    if (search->caption && UiDriver::Text(window) != *search->caption)
        return TRUE;
    search->found.push_back(window);
    return TRUE;
}

// processIds is asked again at each look, as the processes it names may start meanwhile.
template <typename ProcessIds>
HWND WaitForWindow(const ProcessIds& processIds, const std::wstring& caption, bool dialogsOnly, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    do {
        // processIds is called on each pass, so a lambda can return either a fixed set or a fresh
        // snapshot.
        WindowSearch search{processIds(), &caption, dialogsOnly, {}};
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found.empty())
            return search.found.front();
        Sleep(kPollMs);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

// Every process below parentId in the tree of who started whom, from one snapshot.
std::set<DWORD> DescendantsOf(DWORD parentId)
{
    // Copied out first so the snapshot handle can be closed before the tree is walked.
    std::vector<std::pair<DWORD, DWORD>> parentOf; // (process, parent)
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return {};
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        parentOf.emplace_back(entry.th32ProcessID, entry.th32ParentProcessID);
    CloseHandle(snapshot);
    std::set<DWORD> found;
    // Repeats until a full pass adds nothing, so the snapshot's order does not matter. For pairs
    // (9,7),(7,5),(5,1) and parentId 1, pass one adds 5, pass two adds 7, pass three adds 9, and
    // pass four adds nothing and stops.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [process, parent] : parentOf) {
            // Excluding parentId keeps the program itself out of the set, even if a recorded
            // parent link points back to it.
            if (process != parentId && !found.count(process) && (parent == parentId || found.count(parent))) {
                found.insert(process);
                grew = true;
            }
        }
    }
    return found;
}

void EndProcess(DWORD processId)
{
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
        TerminateProcess(process, 0);
        // TerminateProcess returns before the process has gone, so this waits up to 5 s for it to
        // finish.
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

std::wstring ProgramBesideTests()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // Keeps everything through the last backslash. For "C:\t\Tests.exe" the folder is "C:\t\".
    folder.erase(folder.rfind(L'\\') + 1);
    return folder + TEXT(TARVIK_EXE_NAME);
}
} // namespace

UiDriver::~UiDriver()
{
    if (m_process.hProcess) {
        // Before the program itself, while its process id cannot name another process.
        EndStartedProcesses();
        if (IsRunning())
            TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, 5000);
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
    }
}

bool UiDriver::Start(const std::wstring& workFolder)
{
    std::wstring program = ProgramBesideTests();
    // Quoted so that a folder containing spaces is not split into arguments.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line buffer, so it gets the string's writable data
    // rather than a literal.
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, workFolder.c_str(),
                          &startup, &m_process) != FALSE;
}

bool UiDriver::StartBeside(const std::wstring& programName, const std::wstring& arguments,
                           const std::wstring& workFolder, bool newConsole)
{
    std::wstring program = ProgramBesideTests();
    // Strips the program's own name, leaving the shared folder for programName.
    program.erase(program.rfind(L'\\') + 1);
    program += programName;
    std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          newConsole ? CREATE_NEW_CONSOLE : 0, nullptr, workFolder.c_str(), &startup,
                          &m_process) != FALSE;
}

bool UiDriver::WaitForExit(DWORD timeoutMs)
{
    // False when nothing was started, when the wait times out, or when it fails.
    return m_process.hProcess && WaitForSingleObject(m_process.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

bool UiDriver::IsRunning() const
{
    return m_process.hProcess && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD UiDriver::ExitCode() const
{
    // Stays STILL_ACTIVE when nothing was started, and GetExitCodeProcess also reports it while
    // the program runs.
    DWORD code = STILL_ACTIVE;
    if (m_process.hProcess)
        GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

HWND UiDriver::WaitForDialog(const std::wstring& caption, DWORD timeoutMs) const
{
    // The program's id does not change, so one set serves every poll.
    const std::set<DWORD> program{m_process.dwProcessId};
    return WaitForWindow([&] { return program; }, caption, true, timeoutMs);
}

std::vector<HWND> UiDriver::OpenDialogs() const
{
    WindowSearch search{{m_process.dwProcessId}, nullptr, true, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring UiDriver::Text(HWND window)
{
    wchar_t text[4096] = {};
    DWORD_PTR result = 0;
    // With SMTO_ABORTIFHUNG and 3 s, a hung window yields an empty string instead of blocking.
    // Text longer than the buffer comes back cut short.
    SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 3000, &result);
    return text;
}

std::wstring UiDriver::ItemText(HWND dialog, int controlId)
{
    return Text(GetDlgItem(dialog, controlId));
}

std::wstring UiDriver::MessageText(HWND box)
{
    // The id 0xFFFF is passed through unchanged to ItemText.
    return ItemText(box, 0xFFFF);
}

bool UiDriver::IsItemVisible(HWND dialog, int controlId)
{
    return IsWindowVisible(GetDlgItem(dialog, controlId)) != FALSE;
}

int UiDriver::GetCheck(HWND dialog, int controlId)
{
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, controlId), BM_GETCHECK, 0, 0));
}

void UiDriver::Click(HWND dialog, int controlId)
{
    // Posted: the program may answer the click with a modal box, which would block a sent message.
    PostMessageW(GetDlgItem(dialog, controlId), BM_CLICK, 0, 0);
}

bool UiDriver::WaitUntilClosed(HWND window, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    // A destroyed window and a hidden one both count as closed.
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(kPollMs);
    }
    return true;
}

void UiDriver::PressKey(HWND dialog, WPARAM key) const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    HWND target = dialog;
    // Keys go to the control that has focus in the program's main thread, where a real keypress
    // would land. When no focus is known they go to the dialog itself.
    if (GetGUIThreadInfo(m_process.dwThreadId, &info) && info.hwndFocus)
        target = info.hwndFocus;
    // The lParam values give a repeat count of 1. The key-up value also sets the previous-state
    // and transition bits, as a released key has.
    PostMessageW(target, WM_KEYDOWN, key, 0x00000001);
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

HWND UiDriver::FocusedControl(HWND dialog) const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(m_process.dwThreadId, &info) || !info.hwndFocus)
        return nullptr;
    HWND control = info.hwndFocus;
    // Climbs from a child such as a combo box's edit field to the dialog's direct child. If the
    // focus is outside dialog, the climb runs off the top and returns null.
    while (control && GetParent(control) != dialog)
        control = GetParent(control);
    return control;
}

bool UiDriver::WaitForFocus(HWND dialog, int controlId, DWORD timeoutMs) const
{
    const DWORD start = GetTickCount();
    while (FocusedControl(dialog) != GetDlgItem(dialog, controlId)) {
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(kPollMs);
    }
    return true;
}

void* UiDriver::CopyIntoProgram(const void* bytes, SIZE_T size) const
{
    // VM_OPERATION is needed for the allocation and VM_WRITE for the write.
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, m_process.dwProcessId);
    if (!process)
        return nullptr;
    void* remote = VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    // A failed write makes the result null; the allocated block is left committed.
    if (remote && !WriteProcessMemory(process, remote, bytes, size, nullptr))
        remote = nullptr;
    CloseHandle(process);
    return remote;
}

bool UiDriver::SendDpiChange(HWND dialog, UINT dpi, const RECT& suggested) const
{
    void* rect = CopyIntoProgram(&suggested, sizeof suggested);
    // WM_DPICHANGED carries a pointer to the suggested RECT, which is not copied across processes,
    // so the pointer must address the program's own memory. wParam holds the same dpi for both
    // axes.
    return rect && SendMessageTimeoutW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(rect),
                                       SMTO_ABORTIFHUNG, 10000, nullptr);
}

void UiDriver::CloseWindow(HWND dialog)
{
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool UiDriver::WaitForCheck(HWND dialog, int controlId, int state, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (GetCheck(dialog, controlId) != state) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(kPollMs);
    }
    return true;
}

bool UiDriver::CloseAndWaitUntilTaken(HWND dialog)
{
    DWORD_PTR result = 0;
    // Returns nonzero only once the dialog has handled the command; zero after kPatientMs or on
    // failure.
    return SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0, SMTO_NORMAL, kPatientMs,
                               &result) != 0;
}

void UiDriver::ProgressOf(HWND dialog, int controlId, int& position, int& last)
{
    const HWND bar = GetDlgItem(dialog, controlId);
    position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
    // With FALSE, PBM_GETRANGE returns the high limit of the range.
    last = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
}

void UiDriver::SelectListEntry(HWND dialog, int controlId, int index)
{
    HWND list = GetDlgItem(dialog, controlId);
    // CB_SETCURSEL does not notify the parent, so the change notice a user's pick would cause is
    // posted here.
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(controlId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void UiDriver::PostSysCommand(HWND dialog, WPARAM command)
{
    PostMessageW(dialog, WM_SYSCOMMAND, command, 0);
}

bool UiDriver::ChooseFolder(const std::wstring& folder, DWORD timeoutMs) const
{
    HWND picker = WaitForDialog(L"Browse for Folder", timeoutMs);
    if (!picker)
        return false;
    // The picker reads the path from its own memory.
    void* remote = CopyIntoProgram(folder.c_str(), (folder.size() + 1) * sizeof(wchar_t));
    const bool written = remote != nullptr;
    // The text after the last backslash, e.g. "Data" for "C:\Work\Data". With no backslash,
    // rfind's npos plus one wraps to 0 and the whole path is used.
    const std::wstring leaf = folder.substr(folder.rfind(L'\\') + 1);
    bool selected = false;
    const DWORD start = GetTickCount();
    // The tree fills itself lazily: a selection sent too early is lost, so send it until it shows.
    while (written && GetTickCount() - start < timeoutMs) {
        // TRUE tells the picker that lParam is a path string rather than an item id list.
        SendMessageTimeoutW(picker, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 2000,
                            nullptr);
        Sleep(200);
        // Control 0x3745 is compared with the leaf as the sign that the selection took hold.
        if (ItemText(picker, 0x3745) == leaf) {
            selected = true;
            break;
        }
    }
    // OK is clicked only on success; after a timeout the picker is left open and false is
    // returned.
    if (selected)
        Click(picker, IDOK);
    return selected;
}

std::wstring UiDriver::WaitForItemText(HWND dialog, int controlId, const std::wstring& expected, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    std::wstring text;
    // Reads at least once, so a zero timeout still returns the current text.
    do {
        text = ItemText(dialog, controlId);
        if (text == expected)
            break;
        Sleep(kPollMs);
    } while (GetTickCount() - start < timeoutMs);
    return text;
}

std::set<DWORD> UiDriver::StartedProcesses() const
{
    // Empty when nothing was started, so no unrelated process is ever ended.
    return m_process.hProcess ? DescendantsOf(m_process.dwProcessId) : std::set<DWORD>{};
}

HWND UiDriver::WaitForStartedWindow(const std::wstring& caption, DWORD timeoutMs) const
{
    // Recomputes the descendants on every poll and accepts any window class, since started
    // programs show ordinary windows, not dialogs.
    return WaitForWindow([this] { return StartedProcesses(); }, caption, false, timeoutMs);
}

bool UiDriver::EndStartedProcesses() const
{
    // A process may start another while it is being ended, so look again until none is left.
    for (int round = 0; round < 6; ++round) {
        const std::set<DWORD> started = StartedProcesses();
        if (started.empty())
            return true;
        for (DWORD processId : started)
            EndProcess(processId);
        Sleep(200);
    }
    return StartedProcesses().empty();
}

void EndProcessOf(HWND window)
{
    DWORD processId = 0;
    // An invalid window leaves processId at 0; OpenProcess then fails and nothing is ended.
    GetWindowThreadProcessId(window, &processId);
    EndProcess(processId);
}
