#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checks/common/RepairOffer.h"

// How one repair the user chose went.
struct RepairResult {
    RepairOffer offer;
    bool done = false;
    std::wstring backupPath; // a file repaired: where its original was kept, byte for byte
    // Not done: why, as a sentence, and whether everything was left as it was (always, but where a new file
    // read back wrong and the original could not be put back: the sentence then says where its copy is).
    std::wstring failure;
    bool unchanged = true;
    std::wstring note;     // done: what else was changed, a lower-case clause (a declaration corrected)
    uint32_t newState = 0; // the WinTrust State written
    size_t removedLines = 0;
};

// The repair's line as the Repair dialog shows it: what will change, and where the original goes.
std::wstring DescribeRepairChoice(const RepairOffer& offer, const std::wstring& backupName);

// The block appended to DataReport.txt after the report, so that support sees what changed:
//   "\n\n------------------------\n\nREPAIRS {date}\n\n- {each repair made or not}\n\nProblems found after the
//   repairs: {N}\n"; the last line only when the checks ran again.
std::wstring ComposeRepairsBlock(const std::vector<RepairResult>& results, const std::wstring& dateText,
                                 std::optional<size_t> problemsAfter);

// The message box shown once the repairs have ended.
std::wstring ComposeRepairMessage(const std::vector<RepairResult>& results);
