#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// UserCfg.opt, where the 2020 and 2024 simulators keep the user's settings, among them the folder their
// packages are installed in: a line `InstalledPackagesPath "D:\My Sims\Packages"`.

// The most of a UserCfg.opt that is read: real ones are a few kilobytes.
constexpr size_t kMaxUserCfgBytes = 1024 * 1024;

// The folder that the first InstalledPackagesPath line names, without its quotes; empty when no line
// names one. The key must stand alone, followed by a blank: InstalledPackagesPathNextBoot, which newer
// versions write beside it for a move still to come, is another key. The quoted folder runs to the next
// quote and may hold several blanks in a row; an unquoted one is the rest of the line without the
// blanks around it. Text as DecodeTextBytes reads it, its first kMaxUserCfgBytes only.
std::wstring InstalledPackagesPath(const uint8_t* bytes, size_t size);
