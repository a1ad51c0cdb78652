#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Reading and replacing a file the user asked to have repaired, so that nothing is ever lost:
// - the original is copied beside itself first, under a temporary name, written through to the disk and read
//   back, and only then named "{name}.{stamp}.bak" ("{name}.{stamp}-2.bak" and on when that is taken: an existing
//   file is never overwritten), so that a copy under that name is always whole;
// - the new content goes to a temporary file in the same folder, flushed to the disk, checked by the caller,
//   and moved over the original in one step (MoveFileExW, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
// - temporary files are named "{name}.{stamp}.tarvik.tmp" ("-2" and on before ".tarvik.tmp"), and those a repair
//   cut short left in the folder are removed when the next repair there begins;
// - the result is read back and compared.
// Any failure before the move leaves the original as it was and removes what was made for it; a result that
// does not read back as written is put back from the copy.

// The whole file, at most limit bytes; false with a sentence saying why (it is open in another program, gone,
// larger than any such file, ...). The file is opened without sharing for writing: a program that has it open
// to write keeps it from being read here, and so from being repaired.
bool ReadFileToRepair(const std::wstring& path, size_t limit, std::string& bytes, std::wstring& failure);

// Checks the temporary file before it replaces the original; false with a sentence saying why not.
using ReplacementCheck = std::function<bool(const std::wstring& temporaryPath, std::wstring& failure)>;

// Faults a test puts between the swap's steps, where no outside event can be timed to land: a file changed
// under the program's hands. Each is called, when set, with the file's path.
struct FileSwapFaults {
    std::function<void(const std::wstring& temporaryPath)> afterNewFileWritten; // before the caller's check
    std::function<void(const std::wstring& path)> afterSwap;                     // before the read-back
};

struct FileSwapResult {
    bool done = false;
    std::wstring backupPath; // where the original was kept
    std::wstring failure;    // why not, as a sentence
    bool unchanged = true;   // not done: the original is as it was (false only when it could not be put back)
};

// Replaces the file at path, which held original when it was read, by replacement; stamp is "YYYYMMDD-HHMMSS".
// Through a symbolic link the file it leads to is replaced, and its copy kept beside it; a file with more than one
// name (hard links) is refused, as a new file would take the place of only one of them.
FileSwapResult SwapFileKeepingOriginal(const std::wstring& path, std::string_view original,
                                       std::string_view replacement, const std::wstring& stamp,
                                       const ReplacementCheck& check = {}, const FileSwapFaults& faults = {});

// "dll.xml.20261213-194012.bak": the name the first copy of path gets.
std::wstring BackupName(const std::wstring& path, const std::wstring& stamp);

// Deletes the temporary files earlier repairs left in path's folder (a kill or a power cut part-way), and
// answers how many; a file still open is left.
size_t RemoveRepairLeftovers(const std::wstring& path);
