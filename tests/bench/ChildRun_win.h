#pragma once
// One run of a benchmark's child program: its standard output comes back through a pipe, and a run
// that crashes, waits on a box or never ends is told apart from one that finished.
#include <windows.h>

#include <string>

namespace bench {

struct ChildRun {
    bool started = false;
    bool timedOut = false; // ended by the bench once its time was up
    DWORD exitCode = 0;
    std::string output; // what it printed on its standard output
    // The largest peak working set seen from outside while it ran: the one figure left of a run that
    // crashed before printing its own.
    double seenPeakWorkingSet = 0;
    std::wstring boxTexts; // the texts of the message boxes it showed, each answered No or OK
};

// The first visible dialog (a message box included) that the process shows; null when none.
HWND VisibleDialogOf(DWORD processId);

// How long a child may run before the bench ends it: BENCH_CHILD_TIMEOUT seconds from the
// environment, else ten minutes, far past any run that is merely slow.
DWORD ChildTimeoutMilliseconds();

// Starts program with the arguments, its standard output into a pipe, and waits for it to end; past
// timeoutMilliseconds it is ended with TerminateProcess. A box it shows is answered as a user who
// declines would, so that a refusal never stops the bench.
ChildRun RunChild(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMilliseconds);

// "0", "1", or an exception code such as "0xC0000005 (crashed)"; "timed out" when the bench ended it.
std::string ExitText(const ChildRun& run);

} // namespace bench
