#include "tests/bench/ChildRun_win.h"

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/UniqueHandles.h"

namespace bench {
namespace {
// How often a running child is looked at: its output taken, its memory read, its boxes answered.
constexpr DWORD kPollMilliseconds = 50;

struct DialogSearch {
    DWORD processId;
    HWND dialog;
};

BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<DialogSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (owner == search.processId && IsWindowVisible(window) && wcscmp(className, L"#32770") == 0) {
        search.dialog = window;
        return FALSE;
    }
    return TRUE;
}

// Takes what the child has written so far without waiting for more, so that a child that prints much
// never blocks on a full pipe.
void TakeAvailable(HANDLE pipe, std::string& output)
{
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buffer[4096];
        DWORD read = 0;
        if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) || read == 0)
            return;
        output.append(buffer, read);
    }
}

// A box's text (the static a message box keeps it in), then No where the box asks, else OK.
void AnswerBox(HWND box, std::wstring& texts)
{
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    if (!texts.empty())
        texts += L" | ";
    texts += text;
    PostMessageW(box, WM_COMMAND, GetDlgItem(box, IDNO) ? IDNO : IDOK, 0);
}
} // namespace

HWND VisibleDialogOf(DWORD processId)
{
    DialogSearch search{processId, nullptr};
    EnumWindows(FindVisibleDialog, reinterpret_cast<LPARAM>(&search));
    return search.dialog;
}

DWORD ChildTimeoutMilliseconds()
{
    const wchar_t* seconds = _wgetenv(L"BENCH_CHILD_TIMEOUT");
    const unsigned long given = seconds ? std::wcstoul(seconds, nullptr, 10) : 0;
    return (given > 0 ? given : 600) * 1000;
}

ChildRun RunChild(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMilliseconds)
{
    ChildRun run;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        std::fprintf(stderr, "cannot make a pipe (error %lu)\n", GetLastError());
        return run;
    }
    UniqueFile output(readEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    run.started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &process);
    const DWORD startError = GetLastError();
    CloseHandle(writeEnd); // the child's copy is the one left, so the pipe ends with the child
    if (!run.started) {
        std::fprintf(stderr, "cannot start %ls (error %lu)\n", program.c_str(), startError);
        return run;
    }
    UniqueFile child(process.hProcess);
    UniqueFile childThread(process.hThread);

    const auto start = std::chrono::steady_clock::now();
    HWND answered = nullptr;
    for (;;) {
        TakeAvailable(output.Get(), run.output);
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        if (GetProcessMemoryInfo(child.Get(), &memory, sizeof memory))
            run.seenPeakWorkingSet = std::max(run.seenPeakWorkingSet, static_cast<double>(memory.PeakWorkingSetSize));
        if (WaitForSingleObject(child.Get(), kPollMilliseconds) == WAIT_OBJECT_0)
            break;
        const HWND box = VisibleDialogOf(process.dwProcessId);
        if (box && box != answered) {
            AnswerBox(box, run.boxTexts);
            answered = box;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMilliseconds)) {
            TerminateProcess(child.Get(), ERROR_TIMEOUT);
            WaitForSingleObject(child.Get(), 10000);
            run.timedOut = true;
            break;
        }
    }
    // The child is gone, and with it the pipe's other end: what is left in it ends at once.
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(output.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        run.output.append(buffer, read);
    GetExitCodeProcess(child.Get(), &run.exitCode);
    return run;
}

std::string ExitText(const ChildRun& run)
{
    if (!run.started)
        return "not started";
    if (run.timedOut)
        return "timed out";
    char text[40];
    // Status codes with the error or warning bits set are exceptions that ended the process.
    if (run.exitCode >= 0x80000000u)
        std::snprintf(text, sizeof text, "0x%08lX (crashed)", static_cast<unsigned long>(run.exitCode));
    else
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(run.exitCode));
    return text;
}

} // namespace bench
