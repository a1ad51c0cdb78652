#pragma once
#include <string>

// The core-file tests of start-up over the real file system; presentCount receives the number of
// the ten files found.
bool VerifyFSXFiles(std::wstring root, int* presentCount);
bool VerifyFS2004Files(std::wstring root, int* presentCount);
