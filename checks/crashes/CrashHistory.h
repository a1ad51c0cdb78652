#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "checks/common/SupportFacts.h"
#include "checks/formats/WerReport.h"

// The simulator's crashes and hangs as Windows Error Reporting recorded them (Vista on): which modules
// it crashed in tells support which add-on to suspect.

// Reports older than this, by their event time, are not counted.
constexpr uint64_t kCrashHistoryDays = 90;
// The most report folders read, the newest by their last write; a machine may keep thousands.
constexpr size_t kMaxCrashReportFolders = 64;
// The newest crashes and hangs listed one a line; the rest are counted.
constexpr size_t kCrashLinesShown = 10;

// Who each faulting module belongs to, by its file name folded with FoldCase: "the dll.xml entry \"FSUIPC\"",
// or the title's name for its gauges.
using CrashOwners = std::unordered_map<std::wstring, std::wstring>;

// The file names, folded with FoldCase, of the modules that programFile (a file name or a path)
// crashed in during the last kCrashHistoryDays days, each once, the newest crash's first: the modules
// whose owners CheckCrashHistory wants to know.
std::vector<std::wstring> CrashedModules(const CrashHistoryFacts& facts, const std::wstring& programFile);

// The details: a heading, the newest crashes and hangs of programFile in the last kCrashHistoryDays
// days, and its crashes counted by faulting module. A problem for each add-on module it crashed in: one
// that owners names, or one loaded from a folder below simPath (Modules, Gauges, SimObjects\...), whose
// owner is then that folder. Crashes in the modules of the simulator's own folder or of Windows are
// details only. A report without an event time is placed by its folder's last write; one without
// either cannot be placed in the window and is only counted as such.
void CheckCrashHistory(const CrashHistoryFacts& facts, const std::wstring& programFile, const std::wstring& simPath,
                       const CrashOwners& owners, SupportFindings& findings);
