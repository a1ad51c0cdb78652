#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "report/ReportComposer.h"

// How a report run is to behave toward the user.
struct ReportRunSettings {
    HWND owner = nullptr; // owns the boxes the run shows
    // A working folder that denies the report offers the Documents folder instead; without it the
    // plain error box is shown.
    bool offerDocuments = false;
};

// Where a report run went and what it found. reportPath and reportEncoding are known once the file is
// open, and reportStart is the byte where the report's first line lies in that file (after an appended
// report's separator).
struct ReportRunOutcome {
    std::wstring reportPath;
    int problemCount = 0;
    unsigned long long reportStart = 0;
    ReportEncoding reportEncoding = ReportEncoding::Utf8;
    RepairPlan repairs; // what the checks offer to put right
};

// Writes one whole report on this machine to DataReport.txt in the current folder (or the user's
// Documents folder when offered and chosen), stepping progress after each piece. A stop asked through
// stop ends it between two blocks. False after a failure already shown to the user, or a stop.
bool RunDataReport(const ReportSubject& subject, const ReportRunSettings& settings, ProgressStepper& progress,
                   const std::atomic<bool>& stop, ReportRunOutcome& outcome);

// The support checks run again over the machine as it is now, as after repairs: the number of problems and the
// repairs they offer. False when stopped.
bool RecheckSupport(const ReportSubject& subject, HWND owner, const std::atomic<bool>& stop, int& problemCount,
                    RepairPlan& repairs);

// Appends a block to the report file at path in that file's encoding; a failure is shown to the user.
bool AppendToReportAt(const std::wstring& path, const std::wstring& block);

// Today's date as the report's first line writes it.
std::wstring CurrentReportDate();
