/*
 * Tests CWorkerThread: Start runs the work on another thread and posts the given message to the
 * given window when it ends, even after an exception. Wait joins the thread, and TakeFailure hands
 * a thrown exception over once. Receiver is a message-only window on the test's thread that notes
 * the finished message and answers kQuestion with 42. The last test uses it to show that Wait
 * serves messages sent to the waiting thread.
 */
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {
constexpr UINT kFinished = WM_APP + 1;
constexpr UINT kQuestion = WM_APP + 2;
constexpr LRESULT kAnswer = 42;

// A message-only window on the test's thread: it notes the finished message and answers questions.
class Receiver {
public:
    Receiver()
    {
        static const ATOM receiverClass = [] {
            WNDCLASSW windowClass = {};
            windowClass.lpfnWndProc = Proc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"WorkerThreadTestReceiver";
            return RegisterClassW(&windowClass);
        }();
        // HWND_MESSAGE makes a window that only receives messages and is never shown.
        window = CreateWindowExW(0, MAKEINTATOM(receiverClass), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        // Set after creation, so messages sent during CreateWindowExW find no self; Proc checks
        // for that.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Receiver() { DestroyWindow(window); }

    // Serves the thread's messages until the finished message came, for at most ten seconds.
    bool PumpUntilFinished()
    {
        const DWORD start = GetTickCount();
        while (!finished && GetTickCount() - start < 10000) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
        return finished;
    }

    HWND window = nullptr;
    bool finished = false;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<Receiver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == kFinished && self) {
            self->finished = true;
            return 0;
        }
        // Answered without self, so it works even before the user data is set.
        if (message == kQuestion)
            return kAnswer;
        return DefWindowProcW(window, message, wParam, lParam);
    }
};
} // namespace

TEST(WorkerThread, WorkRunsElsewhereAndItsEndIsPosted)
{
    Receiver receiver;
    CWorkerThread worker;
    std::atomic<DWORD> workThread{0};
    worker.Start([&] { workThread = GetCurrentThreadId(); }, receiver.window, kFinished);
    ASSERT_TRUE(receiver.PumpUntilFinished());
    worker.Wait();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_NE(workThread.load(), 0u);
    EXPECT_NE(workThread.load(), GetCurrentThreadId());
    // Work that returned leaves no failure to take.
    EXPECT_FALSE(worker.TakeFailure());
}

TEST(WorkerThread, AnExceptionIsKeptForTheWindowsThread)
{
    Receiver receiver;
    CWorkerThread worker;
    worker.Start([] { throw std::runtime_error("no more handles"); }, receiver.window, kFinished);
    // Pumping is needed because the finished message is posted to this thread's window.
    ASSERT_TRUE(receiver.PumpUntilFinished()) << "the end is posted after a failure too";
    worker.Wait();
    std::exception_ptr failure = worker.TakeFailure();
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "no more handles");
    }
    // The first take empties the worker's stored failure.
    EXPECT_FALSE(worker.TakeFailure()) << "handed over once";
}

TEST(WorkerThread, WaitingAnswersWhatTheWorkSendsToTheWaitingThread)
{
    Receiver receiver;
    CWorkerThread worker;
    std::atomic<bool> answered{false};
    // The work waits for this thread, as the report does while its box is shown: a wait that only
    // blocked would hang both threads (the timeout turns that into a failure).
    worker.Start(
        [&] {
            DWORD_PTR answer = 0;
            // Nothing else pumps this thread, so the send is answered only if Wait dispatches it;
            // otherwise it fails after 10 s and answered stays false.
            answered =
                SendMessageTimeoutW(receiver.window, kQuestion, 0, 0, SMTO_NORMAL, 10000, &answer) && answer == kAnswer;
        },
        receiver.window, kFinished);
    worker.Wait();
    EXPECT_TRUE(answered);
}
