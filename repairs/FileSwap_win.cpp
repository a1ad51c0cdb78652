#include "repairs/FileSwap_win.h"

#include <windows.h>

#include "core/TextFormat.h"
#include "core/Paths.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/SystemProbes.h"

namespace {
// What stopped a file operation, as the user can act on it.
std::wstring Because(DWORD error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return L"another program has the file open; close it and try again.";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return L"the file is no longer there.";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return L"the disk is full; free some space and try again.";
    case ERROR_ACCESS_DENIED:
        return L"access was denied.";
    case ERROR_WRITE_PROTECT:
        return L"the disk is write-protected.";
    default:
        return FormatErrorText(error) + L".";
    }
}

bool ReadAll(HANDLE file, size_t limit, std::string& bytes, DWORD& error)
{
    bytes.clear();
    char block[65536];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, block, sizeof block, &read, nullptr)) {
            error = GetLastError();
            return false;
        }
        if (read == 0)
            return true;
        if (bytes.size() + read > limit) {
            error = ERROR_FILE_TOO_LARGE;
            return false;
        }
        bytes.append(block, read);
    }
}

bool WriteAll(HANDLE file, std::string_view bytes, DWORD& error)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            error = written == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError();
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// A new file beside path, named name + suffix, never one that exists: "-2", "-3", ... before suffix when taken.
UniqueFile CreateBeside(const std::wstring& name, const std::wstring& suffix, std::wstring& created, DWORD& error)
{
    for (int number = 1; number < 1000; ++number) {
        created = name + (number == 1 ? L"" : L"-" + std::to_wstring(number)) + suffix;
        UniqueFile file(CreateFileW(LongPathForm(created).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file)
            return file;
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

// Writes bytes to a new file beside path and reads them back; the file is gone again when it fails.
bool WriteNewFile(const std::wstring& name, const std::wstring& suffix, std::string_view bytes, std::wstring& created,
                  DWORD& error)
{
    UniqueFile file = CreateBeside(name, suffix, created, error);
    if (!file) {
        created.clear();
        return false;
    }
    bool ok = WriteAll(file.Get(), bytes, error);
    if (ok && !FlushFileBuffers(file.Get())) {
        error = GetLastError();
        ok = false;
    }
    LARGE_INTEGER start = {};
    if (ok && !SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN)) {
        error = GetLastError();
        ok = false;
    }
    std::string back;
    ok = ok && ReadAll(file.Get(), bytes.size() + 1, back, error);
    file.Reset();
    if (ok && back == bytes)
        return true;
    if (ok)
        error = ERROR_CRC;
    DeleteFileW(LongPathForm(created).c_str());
    created.clear();
    return false;
}
} // namespace

std::wstring BackupName(const std::wstring& path, const std::wstring& stamp)
{
    return path + L"." + stamp + L".bak";
}

bool ReadFileToRepair(const std::wstring& path, size_t limit, std::string& bytes, std::wstring& failure)
{
    UniqueFile file(CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD error = ERROR_SUCCESS;
    if (file && ReadAll(file.Get(), limit, bytes, error))
        return true;
    if (!file)
        error = GetLastError();
    failure = error == ERROR_FILE_TOO_LARGE ? std::wstring(L"The file is larger than any such file can be.")
                                            : L"It could not be read: " + Because(error);
    return false;
}

FileSwapResult SwapFileKeepingOriginal(const std::wstring& path, std::string_view original,
                                       std::string_view replacement, const std::wstring& stamp,
                                       const ReplacementCheck& check)
{
    FileSwapResult result;
    const DWORD attributes = GetFileAttributesW(LongPathForm(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        result.failure = L"It could not be read: " + Because(GetLastError());
        return result;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        result.failure = L"The file is read-only; clear its read-only attribute, then repair again.";
        return result;
    }
    DWORD error = ERROR_SUCCESS;
    if (!WriteNewFile(path + L"." + stamp, L".bak", original, result.backupPath, error)) {
        result.failure = L"Its copy could not be made beside it: " + Because(error);
        return result;
    }
    std::wstring temporary;
    // Whatever fails from here on, the copy and the temporary file go, and the original stays as it was.
    const auto giveUp = [&](std::wstring failure) {
        if (!temporary.empty())
            DeleteFileW(LongPathForm(temporary).c_str());
        DeleteFileW(LongPathForm(result.backupPath).c_str());
        result.backupPath.clear();
        result.failure = std::move(failure);
        return result;
    };
    if (!WriteNewFile(path + L"." + stamp, L".tmp", replacement, temporary, error))
        return giveUp(L"The new file could not be written beside it: " + Because(error));
    std::wstring why;
    if (check && !check(temporary, why))
        return giveUp(why);
    // The original must still be what the repair was made from.
    std::string now;
    if (!ReadFileToRepair(path, original.size() + 1, now, why))
        return giveUp(why);
    if (now != original)
        return giveUp(L"The file changed while it was being repaired; run the report again.");
    if (!MoveFileExW(LongPathForm(temporary).c_str(), LongPathForm(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return giveUp(L"The new file could not take its place: " + Because(GetLastError()));
    temporary.clear();
    // The new file keeps the original's attributes (hidden, archive, ...), as a rewrite in place would.
    SetFileAttributesW(LongPathForm(path).c_str(), attributes);
    std::string back;
    if (ReadFileToRepair(path, replacement.size() + 1, back, why) && back == replacement) {
        result.done = true;
        return result;
    }
    // Put the original back from its copy, which stays.
    std::wstring restore;
    if (WriteNewFile(path + L"." + stamp, L".tmp", original, restore, error) &&
        MoveFileExW(LongPathForm(restore).c_str(), LongPathForm(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        result.failure = L"The new file did not read back as it was written, so the original was put back.";
        DeleteFileW(LongPathForm(result.backupPath).c_str());
        result.backupPath.clear();
        return result;
    }
    result.unchanged = false;
    result.failure = FormatText(L"The new file did not read back as it was written; the original is kept as %s: "
                                L"copy it back over %s.",
                                {result.backupPath, FileNameOf(path)});
    return result;
}
