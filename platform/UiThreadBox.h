#pragma once
#include <windows.h>

#include <string>

// Message boxes asked for on a worker thread are shown by the window's own thread, owned by the
// window, so that they sit in front of it, keep it modal and never belong to a thread without a
// message loop. The window's procedure answers the request with AnswerUiThreadBox.

// Registers a window as the host of such boxes for as long as the object lives.
class UiThreadBoxHost {
public:
    explicit UiThreadBoxHost(HWND host);
    ~UiThreadBoxHost();
    UiThreadBoxHost(const UiThreadBoxHost&) = delete;
    UiThreadBoxHost& operator=(const UiThreadBoxHost&) = delete;

private:
    HWND m_hPrevious;
};

// MessageBoxW, shown on the host's thread when called from another thread while a host is
// registered; there a null owner stands for that thread's active window (else the host). Anywhere
// else, or when the host cannot be reached, the box is shown right here with the owner as given.
int UiThreadMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

// For the host's window procedure: true when message asks for a box; answer is then the button.
bool AnswerUiThreadBox(HWND host, UINT message, LPARAM lParam, LRESULT& answer);
