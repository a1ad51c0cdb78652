#include "platform/FailureBox.h"

#include <exception>
#include <new>

#include "platform/AppMessageBox.h"

namespace {
const wchar_t* const kOutOfMemory = L"Out of memory";

std::wstring WideFromNarrow(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}
} // namespace

std::wstring DescribeCurrentException() noexcept
{
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            return kOutOfMemory;
        } catch (const std::exception& failure) {
            std::wstring what = WideFromNarrow(failure.what());
            return what.empty() ? L"An unexpected error" : what;
        } catch (...) {
            return L"An unexpected error";
        }
    } catch (...) {
        // Composing the text itself ran out of memory.
        return {};
    }
}

void ShowFailureBox(HWND owner, const std::wstring& what, const std::wstring& where) noexcept
{
    try {
        const std::wstring text = (what.empty() ? std::wstring(kOutOfMemory) : what) + L"\n\n" + where;
        MessageBoxW(owner, text.c_str(), GetApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
    } catch (...) {
        MessageBoxW(owner, kOutOfMemory, nullptr, MB_OK | MB_ICONERROR);
    }
}
