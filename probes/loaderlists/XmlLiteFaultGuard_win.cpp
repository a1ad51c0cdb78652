#include "probes/loaderlists/XmlLiteFaultGuard_win.h"

#include <cstdint>

// The guard of one step, the thread's while the step runs.
struct FaultGuard {
    void* resumePoint[5] = {};     // __builtin_setjmp's buffer
    void* exceptionList = nullptr; // 32-bit: the chain of exception frames when the guard was set
    volatile bool inside = false;
    volatile DWORD exceptionCode = 0;
};

namespace {

// Called inside the guard before each step; tests set it to stand for a fault of XmlLite's own.
void (*g_faultInsideXmlLite)() = nullptr;

bool IsHardwareFault(DWORD code)
{
    return code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_ILLEGAL_INSTRUCTION ||
           code == EXCEPTION_PRIV_INSTRUCTION || code == EXCEPTION_IN_PAGE_ERROR ||
           code == EXCEPTION_INT_DIVIDE_BY_ZERO || code == EXCEPTION_DATATYPE_MISALIGNMENT;
}

// The thread's guard, in a TLS slot: a handler must not allocate, which C++ thread_local may do on first use.
DWORD g_faultGuardSlot = TLS_OUT_OF_INDEXES;

FaultGuard* CurrentFaultGuard()
{
    const DWORD lastError = GetLastError(); // TlsGetValue clears it, and the faulting code may need it
    auto* const guard = static_cast<FaultGuard*>(TlsGetValue(g_faultGuardSlot));
    SetLastError(lastError);
    return guard;
}

#if defined(__i386__)
// The head of the 32-bit thread's chain of exception frames, at fs:0 (read here rather than through
// NtCurrentTeb, whose inline read of a fixed address GCC takes for an out-of-bounds one).
void* ExceptionFramesHead()
{
    void* head = nullptr;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void SetExceptionFramesHead(void* head)
{
    asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory");
}
#endif

// Where a faulted thread resumes, on its own stack below the faulting frame: the dispatcher has returned from
// the handler by then, so nothing of it is left half done, and the jump goes back to the guarded call.
[[noreturn]] void LeaveFaultedStep()
{
    FaultGuard* const guard = CurrentFaultGuard();
#if defined(__i386__)
    SetExceptionFramesHead(guard->exceptionList);
#endif
    __builtin_longjmp(guard->resumePoint, 1);
}

LONG CALLBACK OnFaultInsideXmlLite(EXCEPTION_POINTERS* exception)
{
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (!IsHardwareFault(code))
        return EXCEPTION_CONTINUE_SEARCH;
    FaultGuard* const guard = CurrentFaultGuard();
    if (!guard || !guard->inside)
        return EXCEPTION_CONTINUE_SEARCH;
    guard->inside = false;
    guard->exceptionCode = code;
    // Well below the faulting frame, aligned as at a function's entry, with the direction flag clear as the
    // calling convention wants it.
    CONTEXT* const context = exception->ContextRecord;
    constexpr uintptr_t kBelowFault = 512;
    context->EFlags &= ~0x400u;
#if defined(__x86_64__)
    context->Rsp = ((context->Rsp - kBelowFault) & ~uintptr_t{15}) - 8;
    context->Rip = reinterpret_cast<DWORD64>(&LeaveFaultedStep);
#else
    context->Esp = ((context->Esp - kBelowFault) & ~uintptr_t{15}) - 4;
    context->Eip = reinterpret_cast<DWORD>(&LeaveFaultedStep);
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The handler and the slot, made once and kept for the process's life.
bool FaultGuardReady()
{
    static const bool ready = [] {
        g_faultGuardSlot = TlsAlloc();
        return g_faultGuardSlot != TLS_OUT_OF_INDEXES && AddVectoredExceptionHandler(1, OnFaultInsideXmlLite);
    }();
    return ready;
}
} // namespace

__attribute__((noinline)) bool RunGuarded(void (*step)(void*), void* context, DWORD& exceptionCode)
{
    if (!FaultGuardReady()) {
        step(context);
        return true;
    }
    FaultGuard guard;
    auto* const outer = static_cast<FaultGuard*>(TlsGetValue(g_faultGuardSlot));
#if defined(__i386__)
    guard.exceptionList = ExceptionFramesHead();
#endif
    TlsSetValue(g_faultGuardSlot, &guard);
    if (__builtin_setjmp(guard.resumePoint) != 0) {
        TlsSetValue(g_faultGuardSlot, outer);
        exceptionCode = guard.exceptionCode;
        return false;
    }
    guard.inside = true;
    if (g_faultInsideXmlLite)
        g_faultInsideXmlLite();
    step(context);
    guard.inside = false;
    TlsSetValue(g_faultGuardSlot, outer);
    return true;
}

OutsideFaultGuard::OutsideFaultGuard()
    : m_guard(g_faultGuardSlot == TLS_OUT_OF_INDEXES ? nullptr
                                                     : static_cast<FaultGuard*>(TlsGetValue(g_faultGuardSlot)))
{
    if (m_guard) {
        m_wasInside = m_guard->inside;
        m_guard->inside = false;
    }
}

OutsideFaultGuard::~OutsideFaultGuard()
{
    if (m_guard)
        m_guard->inside = m_wasInside;
}

void SetFaultInsideXmlLiteForTests(void (*fault)())
{
    g_faultInsideXmlLite = fault;
}
