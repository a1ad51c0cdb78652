#pragma once
#include <windows.h>

// A fault inside XmlLite (a system component, and one with known faults on some systems) must not end the
// program and take the report with it. Each step of the read runs in a guard: a vectored exception handler
// that, for a hardware fault raised on this thread while it is inside XmlLite, resumes the thread at a point
// saved before the step, so that the step answers "faulted" and the reader is abandoned, leaked rather than
// called again. In the program rather than in a child process because the entries go to a receiver as they
// are read, which may end the read, and a process for each list would cost a program start, on Windows as under
// Wine; and with a jump from a handler's resumed context rather than from inside the handler, which would leave
// the system's dispatch of the exception half done.
// A fault in XmlLite's heap calls could leave the heap locked or broken, which no guard in the process mends;
// a fault in our own code while XmlLite has called it (the input stream) is not caught and ends the program
// as any fault of ours does.
// Runs step(context) inside the guard; false when it faulted, with the exception's code.
bool RunGuarded(void (*step)(void*), void* context, DWORD& exceptionCode);

struct FaultGuard;

// Our own code, called by XmlLite inside the guard: a fault here is ours, never taken for XmlLite's.
class OutsideFaultGuard {
public:
    OutsideFaultGuard();
    ~OutsideFaultGuard();
    OutsideFaultGuard(const OutsideFaultGuard&) = delete;
    OutsideFaultGuard& operator=(const OutsideFaultGuard&) = delete;

private:
    FaultGuard* m_guard;
    bool m_wasInside = false;
};

// Tests only: a function the reader calls inside its guard before each step of XmlLite, where a fault stands
// for one of XmlLite's own; nullptr for none.
void SetFaultInsideXmlLiteForTests(void (*fault)());
