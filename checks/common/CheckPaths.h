#pragma once
#include <string>
#include <string_view>

// Paths as the support checks compare them: Windows compares names without regard to case.
std::wstring FoldCase(std::wstring_view text);

// A loader list's path as the simulator reads it: a relative path is taken from the simulator's
// folder; "/" is a separator like "\", and "." and ".." steps are resolved.
std::wstring ResolveLoaderPath(const std::wstring& simPath, const std::wstring& written);

bool SamePath(std::wstring_view a, std::wstring_view b);

// The same folder, whether or not either ends in a backslash.
bool SameFolder(std::wstring_view a, std::wstring_view b);

// True when path is folder itself or lies below it.
bool IsUnderFolder(std::wstring_view path, std::wstring_view folder);

// True when the path names a device rather than a file: a "\\.\" or "\\?\" path that is not a
// drive path (pipes, physical drives, consoles), or a last step that Windows takes for a device
// whatever its folder and extension (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$).
bool IsDevicePath(std::wstring_view path);

// The host of a network path ("\\host\share\..."), or empty for any other path.
std::wstring NetworkHost(std::wstring_view path);
