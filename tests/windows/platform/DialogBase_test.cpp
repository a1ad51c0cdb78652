/*
 * Runs a CDialogBase, built from an in-memory template, modally on the test's thread while a
 * second thread plays the user and finds the dialog by its caption. The first test makes a handler
 * throw, in OnInitDialog or in OnCommand. It expects one box captioned with the application title
 * that names the error, the dialog and the handler. Afterwards the dialog must be enabled, must
 * answer a command, and must end only when the user closes it. The second test checks that
 * WM_SYSCOLORCHANGE leaves the dialog and its button waiting to be drawn.
 */
#include "tests/windows/WineFixture.h"
#include "platform/AppMessageBox.h"
#include "platform/DialogBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

namespace {
constexpr int kFailButton = 100;
constexpr int kPingButton = 101;
const wchar_t* const kCaption = L"Failing Test Dialog";

// A dialog template in memory (the test program has no resources): a caption and two buttons.
class TwoButtonTemplate {
public:
    TwoButtonTemplate()
    {
        // The template's style comes first, then its extended style; without DS_SETFONT no point
        // size or font name follows the caption.
        Append(DWORD{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE});
        Append(DWORD{0});
        m_words.insert(m_words.end(), {2, 10, 10, 120, 60}); // items, x, y, cx, cy
        m_words.insert(m_words.end(), {0, 0});               // no menu, the standard class
        AppendText(kCaption);
        AppendButton(kFailButton, L"Fail", 10);
        AppendButton(kPingButton, L"Ping", 35);
    }
    // Points into m_words, so it is good only while this object lives unchanged; the tests keep it
    // across DoModalIndirect.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Append(DWORD value)
    {
        m_words.push_back(LOWORD(value));
        m_words.push_back(HIWORD(value));
    }
    void AppendText(const wchar_t* text)
    {
        for (; *text; ++text)
            m_words.push_back(static_cast<WORD>(*text));
        m_words.push_back(0);
    }
    void AppendButton(int id, const wchar_t* text, short y)
    {
        // Items must start on a DWORD boundary: the header and the 19-letter caption with its zero
        // take 31 words, so the first button gets one word of padding.
        if (m_words.size() % 2)
            m_words.push_back(0); // each item starts on a DWORD
        Append(DWORD{WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON});
        Append(DWORD{0});
        m_words.insert(m_words.end(), {10, static_cast<WORD>(y), 60, 14, static_cast<WORD>(id)});
        m_words.insert(m_words.end(), {0xFFFF, 0x0080}); // the button class
        AppendText(text);
        m_words.push_back(0); // no creation data
    }

    std::vector<WORD> m_words;
};

enum class FailIn { InitDialog, Command };

class FailingDialog : public CDialogBase {
public:
    FailingDialog(FailIn where, std::function<void()> fail) : CDialogBase(0), m_where(where), m_fail(std::move(fail)) {}

    int pings = 0;

protected:
    BOOL OnInitDialog() override
    {
        if (m_where == FailIn::InitDialog)
            m_fail();
        return CDialogBase::OnInitDialog();
    }
    bool OnCommand(WORD controlId, WORD notifyCode, HWND control) override
    {
        if (controlId == kFailButton && m_where == FailIn::Command) {
            m_fail();
            return true;
        }
        if (controlId == kPingButton) {
            ++pings;
            return true;
        }
        // Other ids go to the base, among them the IDCANCEL a dialog receives for the user's
        // WM_CLOSE, which the test expects as the result.
        return CDialogBase::OnCommand(controlId, notifyCode, control);
    }

private:
    FailIn m_where;
    std::function<void()> m_fail;
};

// Polls every 30 ms; the unsigned difference of tick counts stays right when GetTickCount wraps
// around.
template <typename Condition> bool WaitUntil(Condition condition, DWORD timeoutMs = 10000)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(30);
    }
    return true;
}

// What the user does while the dialog runs on the test's thread: fails a handler (unless it fails
// by itself), waits for the box to be answered, checks that the dialog is usable, then closes it.
struct UserSide {
    // Written by the user thread and read by the test only after joining it.
    bool dialogShown = false;
    bool boxClosed = false;
    bool enabledAfterBox = false;
    bool pinged = false;

    void Run(FailIn where, const testfix::MessageBoxWatcher& boxes)
    {
        HWND dialog = nullptr;
        dialogShown = WaitUntil([&] { return (dialog = testfix::FindOwnDialog(kCaption)) != nullptr; });
        if (!dialogShown)
            return;
        // In the InitDialog case the handler has already failed while the dialog opened, so
        // nothing is posted.
        if (where == FailIn::Command)
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFailButton, BN_CLICKED), 0);
        const std::wstring boxCaption = GetApplicationTitle();
        // The watcher must first have seen the box; then no window with the application title may
        // remain, meaning the box was answered.
        boxClosed = WaitUntil([&] { return !boxes.Boxes().empty(); }) &&
                    WaitUntil([&] { return !testfix::FindOwnDialog(boxCaption); });
        enabledAfterBox = IsWindowEnabled(dialog) != FALSE;
        DWORD_PTR answer = 0;
        // SMTO_ABORTIFHUNG with 5 s keeps a stuck dialog thread from hanging the test; success
        // means OnCommand ran on the dialog's thread and counted one ping.
        pinged = SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(kPingButton, BN_CLICKED), 0, SMTO_ABORTIFHUNG, 5000,
                                     &answer) != 0;
        // Posted whatever the earlier steps found, so DoModalIndirect returns and the join can
        // finish.
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    }
};
} // namespace

TEST(DialogBase, AFailingHandlerIsShownAndTheDialogStaysUsable)
{
    // A thrown int is no std::exception, so its box carries the generic text.
    const struct {
        const char* name;
        FailIn where;
        std::function<void()> fail;
        std::wstring text;
    } cases[] = {
        {"bad_alloc", FailIn::Command, [] { throw std::bad_alloc(); }, L"Out of memory"},
        {"runtime_error", FailIn::Command, [] { throw std::runtime_error("The disk went away"); },
         L"The disk went away"},
        {"int", FailIn::Command, [] { throw 42; }, L"An unexpected error"},
        {"while opening", FailIn::InitDialog, [] { throw std::bad_alloc(); }, L"Out of memory"},
    };
    const TwoButtonTemplate dialogTemplate;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh watcher per case, so the single box expected is this case's own.
        testfix::MessageBoxWatcher boxes;
        FailingDialog dialog(c.where, c.fail);
        UserSide user;
        std::thread userThread([&] { user.Run(c.where, boxes); });
        const INT_PTR result = dialog.DoModalIndirect(dialogTemplate.Get());
        userThread.join();

        ASSERT_TRUE(user.dialogShown);
        EXPECT_TRUE(user.boxClosed);
        EXPECT_EQ(result, IDCANCEL) << "closed by the user, not ended by the failure";
        EXPECT_TRUE(user.enabledAfterBox);
        EXPECT_TRUE(user.pinged);
        EXPECT_EQ(dialog.pings, 1);
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, GetApplicationTitle());
        const std::wstring handler =
            c.where == FailIn::Command ? L"OnCommand (control 100)" : std::wstring(L"OnInitDialog");
        // E.g. for runtime_error: "The disk went away", an empty line, then Dialog "Failing Test
        // Dialog", OnCommand (control 100).
        EXPECT_EQ(shown[0].text, c.text + L"\n\nDialog \"" + kCaption + L"\", " + handler);
    }
}

// A high-contrast theme switched on or off tells every window with WM_SYSCOLORCHANGE: the dialog has all of itself
// drawn again, so that each control asks for its colours anew. What is left to draw is looked at on the dialog's
// own thread, right after the change, before any of it is drawn.
TEST(DialogBase, AChangeOfTheSystemsColoursRedrawsTheDialog)
{
    constexpr UINT kLook = WM_APP + 1;
    class Plain : public CDialogBase {
    public:
        Plain() : CDialogBase(0) {}
        // dialogWaitsBefore starts true, so expecting it false also shows the look actually ran.
        bool dialogWaitsBefore = true, dialogWaits = false, controlWaits = false;

    protected:
        bool OnOtherMessage(UINT message, WPARAM, LPARAM, LRESULT&) override
        {
            if (message != kLook)
                return false;
            const HWND button = ::GetDlgItem(m_hWnd, kPingButton);
            ValidateRect(m_hWnd, nullptr);
            // Validating both first clears any pending paint, so whatever waits afterwards comes
            // from the colour change.
            ValidateRect(button, nullptr);
            RECT waiting = {};
            dialogWaitsBefore = GetUpdateRect(m_hWnd, &waiting, FALSE) != FALSE;
            // Sent on the dialog's own thread, the message is handled at once, with no chance for
            // painting before the checks.
            SendMessageW(m_hWnd, WM_SYSCOLORCHANGE, 0, 0);
            dialogWaits = GetUpdateRect(m_hWnd, &waiting, FALSE) != FALSE;
            controlWaits = GetUpdateRect(button, &waiting, FALSE) != FALSE;
            return true;
        }
    };
    const TwoButtonTemplate dialogTemplate;
    Plain dialog;
    std::thread user([] {
        HWND window = nullptr;
        if (!WaitUntil([&] { return (window = testfix::FindOwnDialog(kCaption)) != nullptr; }))
            return;
        DWORD_PTR answer = 0;
        // Sent, not posted, so the look runs on the dialog's thread and has finished before the
        // close is posted.
        SendMessageTimeoutW(window, kLook, 0, 0, SMTO_NORMAL, 5000, &answer);
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    dialog.DoModalIndirect(dialogTemplate.Get());
    user.join();
    EXPECT_FALSE(dialog.dialogWaitsBefore);
    EXPECT_TRUE(dialog.dialogWaits) << "the dialog";
    EXPECT_TRUE(dialog.controlWaits) << "its controls";
}
