#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <ostream>
#include <vector>

struct TriageOptions {
    std::vector<std::filesystem::path> inputs; // files, and folders read with everything below them
    std::optional<std::filesystem::path> jsonl;
    std::optional<std::filesystem::path> csv;
    std::optional<std::filesystem::path> html;
    std::optional<std::filesystem::path> temp; // where reports wait on disk; else the system's temporary folder
    // The period chosen, its first and last day counted from 1970-01-01 (CreatedDate), both days included.
    std::optional<long long> since;
    std::optional<long long> until;
    std::optional<std::string> ticketPattern; // the regular expression a report's ticket is read from its path by
    unsigned threads = 0; // 0: one for each processor
    // Reports wait in memory up to this many bytes, and on disk beyond them.
    size_t memoryBudget = size_t{256} << 20;
};

// The process's exit codes: every input read, some input not read (a file that could not be read, a folder that
// could not be listed, a path that is missing or neither a file nor a folder), the command line refused (what
// it asks does not fit, or an output would go where it must not), an output that could not be written whole.
enum TriageExit : int { kTriageAllRead = 0, kTriageInputNotRead = 1, kTriageBadCommandLine = 2, kTriageOutputFailed = 3 };

// The options from the command line's arguments (the program's name left out):
// [--jsonl FILE] [--csv FILE] [--html FILE] [--since DATE] [--until DATE] [--ticket REGEX] [--temp DIR]
// [--threads N] [--] PATH...
// False, with what is wrong and the usage told, when they do not fit.
bool ReadTriageArguments(const std::vector<std::filesystem::path>& arguments, TriageOptions& options,
                         std::ostream& errors);

// Reads every report under the inputs once, each file in one streamed pass on all processors, and writes what
// was asked: the terminal summary to out, and the JSON Lines, the sheet and the page to their files. Before
// anything is read, the outputs' places are checked (never an input, a file inside one, or a file that is not
// one of this program's outputs) and their temporary files made beside them; each is renamed into place only
// once written whole, after the summary. Reports wait on disk, not in memory, past the budget, so that a report
// met twice is written once with every place it was found. Returns a TriageExit; what went wrong is told on
// errors, every path in it shown as text.
int RunTriage(const TriageOptions& options, std::ostream& out, std::ostream& errors);
