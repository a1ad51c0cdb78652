// The smallest add-on module: no C runtime, one import (kernel32), no manifest. Built as a 32-bit and
// as a 64-bit DLL.
#include <windows.h>

BOOL WINAPI DllEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}

__declspec(dllexport) DWORD ModuleTicks(void)
{
    return GetTickCount();
}
