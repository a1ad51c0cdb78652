#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

struct TriageOptions {
    std::vector<std::filesystem::path> inputs; // files, and folders read with everything below them
    std::optional<std::filesystem::path> jsonl;
    std::optional<std::filesystem::path> csv;
    std::optional<std::filesystem::path> html;
    unsigned threads = 0; // 0: one for each processor
    // Reports wait in memory up to this many bytes, and on disk beyond them.
    size_t memoryBudget = size_t{256} << 20;
};

// The options from the command line's arguments (the program's name left out):
// [--jsonl FILE] [--csv FILE] [--html FILE] [--threads N] PATH... False, with the usage told, when they do not fit.
bool ReadTriageArguments(const std::vector<std::filesystem::path>& arguments, TriageOptions& options,
                         std::ostream& errors);

// Reads every report under the inputs once, each file in one streamed pass on all processors, and writes what
// was asked: the terminal summary to out, and the JSON Lines, the sheet and the page to their files. Reports wait
// on disk, not in memory, until every file is read, so that a report met twice is written once with every place
// it was found. Returns the process's exit code; what went wrong is told on errors.
int RunTriage(const TriageOptions& options, std::ostream& out, std::ostream& errors);
