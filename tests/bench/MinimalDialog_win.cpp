// The least a Win32 program can do to show one dialog: the baseline for Tarvik's start-up time and
// working set at its first dialog. Built with Tarvik's own resources, it shows Tarvik's platform
// dialog instead, which tells the dialog's own cost from the program's.
#include <windows.h>

#ifndef MINIMAL_DIALOG_ID
#define MINIMAL_DIALOG_ID 100
#endif

namespace {
INT_PTR CALLBACK MinimalDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    return static_cast<int>(
        DialogBoxParamW(instance, MAKEINTRESOURCEW(MINIMAL_DIALOG_ID), nullptr, MinimalDialogProc, 0));
}
