/*
 * Tests UiThreadMessageBox against a host window registered with UiThreadBoxHost. Asked from a
 * worker, the box is expected on the host's thread, owned by the host. Asked on the host's thread,
 * it shows there with the owner given. With no host, or a destroyed one, it shows on the asking
 * thread with no owner. A BoxAnswerer thread finds the box by caption, notes its text, owner and
 * thread, and clicks Yes, while the test's thread pumps messages so HostProc can answer the
 * worker.
 */
#include "tests/windows/WineFixture.h"
#include "platform/UiThreadBox.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
const wchar_t* const kBoxCaption = L"Box Test Caption";
const wchar_t* const kBoxText = L"Replace the file?\n\nIt was changed.";

// A top-level window on the test's thread that answers box requests, as the main window does.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT answer = 0;
    // When AnswerUiThreadBox handles the message it supplies the result; otherwise the default
    // procedure does.
    if (AnswerUiThreadBox(window, message, lParam, answer))
        return answer;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeHostWindow()
{
    // Registered once per process, on the first call, and reused by later tests.
    static const ATOM hostClass = [] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = HostProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"UiThreadBoxTestHost";
        return RegisterClassW(&windowClass);
    }();
    return CreateWindowExW(0, MAKEINTATOM(hostClass), L"Box host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

struct SeenBox {
    std::wstring text;
    HWND owner = nullptr;
    DWORD threadId = 0;
};

BOOL CALLBACK FindTestBox(HWND window, LPARAM param)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Skips other processes' windows, hidden ones and other captions; returning FALSE below stops
    // the enumeration after storing the match.
    if (processId != GetCurrentProcessId() || !IsWindowVisible(window) || testfix::WindowText(window) != kBoxCaption)
        return TRUE;
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

// Notes the test box's text, owner and thread when it appears, and answers it with Yes.
class BoxAnswerer {
public:
    // The watching thread starts here and looks for up to 10 s, every 30 ms.
    BoxAnswerer()
        : m_thread([this] {
              const DWORD start = GetTickCount();
              while (GetTickCount() - start < 10000) {
                  HWND box = nullptr;
                  EnumWindows(FindTestBox, reinterpret_cast<LPARAM>(&box));
                  if (box) {
                      m_seen = SeenBox{testfix::WindowText(GetDlgItem(box, 0xFFFF)), GetWindow(box, GW_OWNER),
                                       GetWindowThreadProcessId(box, nullptr)};
                      // Posted so that this thread need not wait for the box's thread; the click
                      // makes the box return IDYES.
                      PostMessageW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
                      return;
                  }
                  Sleep(30);
              }
          })
    {
    }
    // The box as it was seen; empty when none appeared.
    std::optional<SeenBox> Seen()
    {
        // Joining first makes the thread's write to m_seen visible here; later calls skip the
        // join.
        if (m_thread.joinable())
            m_thread.join();
        return m_seen;
    }

private:
    std::optional<SeenBox> m_seen;
    // Declared after m_seen, so m_seen is built before the thread that writes it starts.
    std::thread m_thread;
};

// Runs the box request on a thread of its own while this thread serves its windows, as the
// window's thread does while the report runs.
int AskFromWorker(DWORD& workerThreadId)
{
    // Stays 0 until the box returns, which ends the pumping loop below.
    std::atomic<int> answer{0};
    std::thread worker([&] {
        workerThreadId = GetCurrentThreadId();
        answer = UiThreadMessageBox(nullptr, kBoxText, kBoxCaption, MB_YESNO | MB_ICONQUESTION);
    });
    const DWORD start = GetTickCount();
    while (answer == 0 && GetTickCount() - start < 15000) {
        // Waits up to 50 ms for anything to arrive, then dispatches all of it, so the host can
        // serve the worker's request within the 15 s limit.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    worker.join();
    return answer.load();
}
} // namespace

TEST(UiThreadBox, AWorkersBoxIsShownByTheHostWindowsThread)
{
    HWND host = MakeHostWindow();
    ASSERT_TRUE(host);
    {
        // The registration lasts to the end of this block; the second block registers anew.
        UiThreadBoxHost registration(host);
        BoxAnswerer answerer;
        DWORD workerThreadId = 0;
        EXPECT_EQ(AskFromWorker(workerThreadId), IDYES);
        const auto seen = answerer.Seen();
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->text, kBoxText);
        // The box ran on the test's thread, the host's, not the worker's.
        EXPECT_EQ(seen->threadId, GetCurrentThreadId());
        EXPECT_EQ(seen->owner, host);
    }
    // Asked on the host's own thread, the box is shown right there with the owner given.
    {
        UiThreadBoxHost registration(host);
        BoxAnswerer answerer;
        EXPECT_EQ(UiThreadMessageBox(host, kBoxText, kBoxCaption, MB_YESNO | MB_ICONQUESTION), IDYES);
        const auto seen = answerer.Seen();
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->threadId, GetCurrentThreadId());
        EXPECT_EQ(seen->owner, host);
    }
    DestroyWindow(host);
}

TEST(UiThreadBox, WithoutAReachableHostTheBoxIsShownWhereItWasAsked)
{
    const struct {
        const char* name;
        bool registerGoneHost;
    } cases[] = {{"no host", false}, {"host window gone", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<UiThreadBoxHost> registration;
        if (c.registerGoneHost) {
            HWND gone = MakeHostWindow();
            DestroyWindow(gone);
            // Registers a handle whose window has already been destroyed.
            registration.emplace(gone);
        }
        BoxAnswerer answerer;
        DWORD workerThreadId = 0;
        EXPECT_EQ(AskFromWorker(workerThreadId), IDYES);
        const auto seen = answerer.Seen();
        ASSERT_TRUE(seen) << "the user still gets the box";
        EXPECT_EQ(seen->text, kBoxText);
        // Shown on the worker's own thread, with the null owner the worker passed.
        EXPECT_EQ(seen->threadId, workerThreadId);
        EXPECT_EQ(seen->owner, nullptr);
    }
}
