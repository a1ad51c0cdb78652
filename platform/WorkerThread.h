#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <utility>

#include "platform/UniqueHandles.h"

struct ThreadHandleTraits {
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE handle) { CloseHandle(handle); }
};
using UniqueThread = UniqueHandle<HANDLE, ThreadHandleTraits>;

// One piece of work on a thread of its own, so that the window's thread goes on painting and
// answering while it runs. When the work ends, a message is posted to a window; an exception from
// the work is kept for the window's thread, which rethrows it at its own boundary.
class CWorkerThread {
public:
    CWorkerThread() = default;
    // Waits for work still running, as Wait does.
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts the work. When no thread can be made, the work runs here before Start returns; the
    // message follows either way.
    void Start(std::function<void()> work, HWND notify, UINT finishedMessage);
    bool IsRunning() const { return m_thread.IsValid(); }
    // Waits for the thread to end. Messages sent to this thread's windows meanwhile are answered,
    // since the work may be waiting for one of them (a box shown for it).
    void Wait();
    // The exception that ended the work, once; null when it ran to its end.
    std::exception_ptr TakeFailure() { return std::exchange(m_failure, nullptr); }

private:
    static DWORD WINAPI ThreadMain(LPVOID self);
    void Run() noexcept;

    std::function<void()> m_work;
    HWND m_hNotify = nullptr;
    UINT m_nFinishedMessage = 0;
    std::exception_ptr m_failure;
    UniqueThread m_thread;
};
