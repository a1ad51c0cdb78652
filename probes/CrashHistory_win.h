#pragma once
#include <atomic>
#include <string>

#include "checks/crashes/CrashHistory.h"

// The report folders that Windows Error Reporting keeps of programFile's crashes and hangs (a file name
// such as "fsx.exe", or its path): the ReportArchive and ReportQueue folders under
// %ProgramData%\Microsoft\Windows\WER and %LOCALAPPDATA%\Microsoft\Windows\WER. Their sub-folders named
// AppCrash_<program>_..., AppHang_<program>_... or Critical_<program>_... (the name possibly cut short)
// are listed, the kMaxCrashReportFolders newest by last write kept over all four, and each one's Report.wer
// read, at most kMaxWerReportBytes of it. Listing costs one pass over each folder, whatever its length.
// A stop asked through stop ends the gathering early, with what was gathered so far.
CrashHistoryFacts GatherCrashHistory(const std::wstring& programFile, const std::atomic<bool>& stop);
