#pragma once
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

// Whether the run may write its outputs where the command line names them, decided before anything is read, as
// every file read came from a stranger and every command line from a busy person: never one of the inputs or a
// file inside a folder given, never a folder, a link or a device, never two outputs in one place, and never over
// an existing file that is not one of tarvik-triage's own outputs (a page, a sheet or JSON Lines it wrote, or
// an empty file). What is refused is told on errors.
bool OutputsMayBeWritten(const std::vector<std::filesystem::path>& inputs,
                         const std::vector<std::filesystem::path>& outputs, std::ostream& errors);

// The folder for the reports that wait on disk: the one named, else the system's temporary folder, and never
// one inside a folder being read. False, told on errors, when there is none fit for it.
bool ChooseSpillFolder(const std::optional<std::filesystem::path>& named,
                       const std::vector<std::filesystem::path>& inputs, std::filesystem::path& folder,
                       std::ostream& errors);
