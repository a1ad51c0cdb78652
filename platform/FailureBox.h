#pragma once
#include <windows.h>

#include <string>

// What the exception being handled was, for the user: "Out of memory" for std::bad_alloc, the
// text of any other std::exception, "An unexpected error" for anything else; empty when memory is
// too short even for that. Call it only inside a catch block.
std::wstring DescribeCurrentException() noexcept;

// The error box for a failure stopped at a boundary: what failed (empty: out of memory), then where.
// It never throws, so that a catch block can always end with it, even when memory is short.
void ShowFailureBox(HWND owner, const std::wstring& what, const std::wstring& where) noexcept;
