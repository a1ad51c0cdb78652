#pragma once
#include <string>

// The file version of a program or module ("10.0.61637.0") from its version resource; empty when it
// has none or cannot be read.
std::wstring GetFileVersionText(const std::wstring& path);
