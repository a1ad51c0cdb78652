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
};

// Writes one whole report on this machine to DataReport.txt in the current folder (or the user's
// Documents folder when offered and chosen), stepping progress after each piece. A stop asked through
// stop ends it between two blocks. False after a failure already shown to the user, or a stop.
bool RunDataReport(const ReportSubject& subject, const ReportRunSettings& settings, ProgressStepper& progress,
                   const std::atomic<bool>& stop, ReportRunOutcome& outcome);

// Today's date as the report's first line writes it.
std::wstring CurrentReportDate();
