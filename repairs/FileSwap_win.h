#pragma once
#include <functional>
#include <string>
#include <string_view>

// Reading and replacing a file the user asked to have repaired, so that nothing is ever lost:
// - the original is copied beside itself first, as "{name}.{stamp}.bak" ("{name}.{stamp}-2.bak" and on when that
//   is taken: an existing file is never overwritten), written through to the disk and read back;
// - the new content goes to a temporary file in the same folder, flushed to the disk, checked by the caller,
//   and moved over the original in one step (MoveFileExW, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
// - the result is read back and compared.
// Any failure before the move leaves the original as it was and removes what was made for it; a result that
// does not read back as written is put back from the copy.

// The whole file, at most limit bytes; false with a sentence saying why (it is open in another program, gone,
// larger than any such file, ...). The file is opened without sharing for writing: a program that has it open
// to write keeps it from being read here, and so from being repaired.
bool ReadFileToRepair(const std::wstring& path, size_t limit, std::string& bytes, std::wstring& failure);

// Checks the temporary file before it replaces the original; false with a sentence saying why not.
using ReplacementCheck = std::function<bool(const std::wstring& temporaryPath, std::wstring& failure)>;

struct FileSwapResult {
    bool done = false;
    std::wstring backupPath; // where the original was kept
    std::wstring failure;    // why not, as a sentence
    bool unchanged = true;   // not done: the original is as it was (false only when it could not be put back)
};

// Replaces the file at path, which held original when it was read, by replacement; stamp is "YYYYMMDD-HHMMSS".
FileSwapResult SwapFileKeepingOriginal(const std::wstring& path, std::string_view original,
                                       std::string_view replacement, const std::wstring& stamp,
                                       const ReplacementCheck& check = {});

// "dll.xml.20261213-194012.bak": the name the first copy of path gets.
std::wstring BackupName(const std::wstring& path, const std::wstring& stamp);
