#include "platform/WorkerThread.h"

CWorkerThread::~CWorkerThread()
{
    Wait();
}

void CWorkerThread::Start(std::function<void()> work, HWND notify, UINT finishedMessage)
{
    Wait();
    m_work = std::move(work);
    m_hNotify = notify;
    m_nFinishedMessage = finishedMessage;
    m_failure = nullptr;
    m_thread.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    if (!m_thread)
        Run();
}

void CWorkerThread::Wait()
{
    while (m_thread) {
        HANDLE thread = m_thread.Get();
        const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0 + 1) {
            // Peeking delivers the sent messages; posted ones stay for the window's own loop.
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        if (woken != WAIT_OBJECT_0)
            WaitForSingleObject(thread, INFINITE);
        m_thread.Reset();
    }
}

DWORD WINAPI CWorkerThread::ThreadMain(LPVOID self)
{
    static_cast<CWorkerThread*>(self)->Run();
    return 0;
}

void CWorkerThread::Run() noexcept
{
    // No exception may leave a thread's entry point.
    try {
        m_work();
    } catch (...) {
        m_failure = std::current_exception();
    }
    if (m_hNotify)
        PostMessageW(m_hNotify, m_nFinishedMessage, 0, 0);
}
