// A module as Visual C++ 2008 builds a SimConnect add-on: it needs the VC9 runtime (msvcr90.dll) and
// its embedded manifest names the SimConnect assembly it was built against.
#include <windows.h>

#include <errno.h>

BOOL WINAPI DllEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}

__declspec(dllexport) int ModuleLastError(void)
{
    return errno; // _errno() from msvcr90.dll
}
