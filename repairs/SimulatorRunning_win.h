#pragma once
#include <string>

// Whether a process runs the program at programPath (compared as Windows compares paths, in any letter
// case). A process whose file name is the program's but whose full path cannot be asked counts as running:
// a repair is refused rather than risked.
bool IsProgramRunning(const std::wstring& programPath);
