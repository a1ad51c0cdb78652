#include <windows.h>

#include "app/TarvikApp.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    CTarvikApp theApp;
    theApp.InitInstance();
    return 0;
}
