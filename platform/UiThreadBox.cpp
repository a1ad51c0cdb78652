#include "platform/UiThreadBox.h"

#include <atomic>

namespace {
struct BoxRequest {
    HWND owner;
    const wchar_t* text;
    const wchar_t* caption;
    UINT type;
};

std::atomic<HWND> g_host{nullptr};

UINT BoxRequestMessage()
{
    static const UINT message = RegisterWindowMessageW(L"Tarvik.UiThreadBox");
    return message;
}
} // namespace

UiThreadBoxHost::UiThreadBoxHost(HWND host) : m_hPrevious(g_host.exchange(host)) {}

UiThreadBoxHost::~UiThreadBoxHost()
{
    g_host = m_hPrevious;
}

int UiThreadMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    HWND host = g_host.load();
    if (host && GetWindowThreadProcessId(host, nullptr) != GetCurrentThreadId()) {
        BoxRequest request{owner, text.c_str(), caption.c_str(), type};
        // Sent, not posted: the worker waits for the answer as it would for a box of its own.
        const LRESULT answer = SendMessageW(host, BoxRequestMessage(), 0, reinterpret_cast<LPARAM>(&request));
        if (answer != 0)
            return static_cast<int>(answer);
        // The host is gone or could not show it: the user still gets the box, from this thread.
    }
    return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

bool AnswerUiThreadBox(HWND host, UINT message, LPARAM lParam, LRESULT& answer)
{
    if (message != BoxRequestMessage() || lParam == 0)
        return false;
    const auto* request = reinterpret_cast<const BoxRequest*>(lParam);
    HWND owner = request->owner;
    if (!owner)
        owner = GetActiveWindow();
    if (!owner)
        owner = host;
    answer = MessageBoxW(owner, request->text, request->caption, request->type);
    return true;
}
