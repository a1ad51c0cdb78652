// A program that only waits until it is ended: copied under a simulator's program name, it stands for the
// simulator running. No C runtime; one import (kernel32).
#include <windows.h>

void WINAPI StandInEntry(void)
{
    Sleep(120000);
    ExitProcess(0);
}
