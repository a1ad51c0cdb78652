#include "repairs/FileSwap_win.h"

#include <windows.h>

#include <algorithm>

#include "core/TextFormat.h"
#include "core/Paths.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/SystemProbes.h"

namespace {
// Every file a repair writes before it is whole is named so: "dll.xml.20261213-194012.tarvik.tmp".
constexpr wchar_t kTemporarySuffix[] = L".tarvik.tmp";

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
// Whether a file's name is one a repair gives its temporary files: "{name}.{YYYYMMDD-HHMMSS}[-N].tarvik.tmp".
bool IsRepairTemporaryName(std::wstring_view name)
{
    const std::wstring_view suffix = kTemporarySuffix;
    if (!name.ends_with(suffix))
        return false;
    name.remove_suffix(suffix.size());
    const size_t dash = name.rfind(L'-');
    // "-N" after the stamp's own "-HHMMSS".
    if (dash != std::wstring_view::npos && name.size() - dash - 1 != 6 && name.size() - dash - 1 <= 3) {
        const std::wstring_view number = name.substr(dash + 1);
        if (number.empty() || !std::all_of(number.begin(), number.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            return false;
        name = name.substr(0, dash);
    }
    constexpr size_t kStamp = 15; // YYYYMMDD-HHMMSS
    if (name.size() < kStamp + 2 || name[name.size() - kStamp - 1] != L'.')
        return false;
    const std::wstring_view stamp = name.substr(name.size() - kStamp);
    for (size_t i = 0; i < kStamp; ++i)
        if (i == 8 ? stamp[i] != L'-' : !(stamp[i] >= L'0' && stamp[i] <= L'9'))
            return false;
    return true;
}

// Gives the copy written under temporary its name beside path: "{name}.{stamp}.bak", or "-2" and on before ".bak"
// when that is taken; an existing file is never replaced.
bool NameTheCopy(const std::wstring& path, const std::wstring& stamp, const std::wstring& temporary,
                 std::wstring& named, DWORD& error)
{
    for (int number = 1; number < 1000; ++number) {
        named = path + L"." + stamp + (number == 1 ? L"" : L"-" + std::to_wstring(number)) + L".bak";
        if (MoveFileExW(LongPathForm(temporary).c_str(), LongPathForm(named).c_str(), MOVEFILE_WRITE_THROUGH))
            return true;
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    named.clear();
    return false;
}
// The file path leads to, through any symbolic link, as a plain path; path itself where Windows cannot say
// (GetFinalPathNameByHandleW came with Vista).
std::wstring FileBehindLinks(const std::wstring& path)
{
    using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
    static const auto finalPath = reinterpret_cast<FinalPathFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
    if (!finalPath)
        return path;
    UniqueFile file(CreateFileW(LongPathForm(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return path;
    std::wstring target(32768, L'\0');
    const DWORD length = finalPath(file.Get(), target.data(), static_cast<DWORD>(target.size()), 0);
    if (length == 0 || length >= target.size())
        return path;
    target.resize(length);
    if (target.starts_with(L"\\\\?\\UNC\\"))
        return L"\\" + target.substr(7);
    if (target.starts_with(L"\\\\?\\"))
        return target.substr(4);
    return target;
}

// How many names the file has: more than one when it is hard-linked; 0 when it cannot be asked.
DWORD NamesOf(const std::wstring& path)
{
    UniqueFile file(CreateFileW(LongPathForm(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION information = {};
    return file && GetFileInformationByHandle(file.Get(), &information) ? information.nNumberOfLinks : 0;
}
} // namespace

size_t RemoveRepairLeftovers(const std::wstring& path)
{
    const std::wstring folder = WithTrailingBackslash(FolderOfPath(path));
    WIN32_FIND_DATAW found = {};
    UniqueFind find(FindFirstFileW(LongPathForm(folder + L"*" + kTemporarySuffix).c_str(), &found));
    size_t removed = 0;
    if (!find)
        return removed;
    do {
        // A file still open, as one a repair under way writes, is not deleted: it was opened without sharing.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsRepairTemporaryName(found.cFileName) &&
            DeleteFileW(LongPathForm(folder + found.cFileName).c_str()))
            ++removed;
    } while (FindNextFileW(find.Get(), &found));
    return removed;
}

std::wstring BackupName(const std::wstring& path, const std::wstring& stamp)
{
    return path + L"." + stamp + L".bak";
}

namespace {
// The whole file, at most limit bytes; false with the system's error, ERROR_FILE_TOO_LARGE past the limit.
bool ReadWhole(const std::wstring& path, size_t limit, std::string& bytes, DWORD& error)
{
    UniqueFile file(CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    error = ERROR_SUCCESS;
    if (file && ReadAll(file.Get(), limit, bytes, error))
        return true;
    if (!file)
        error = GetLastError();
    return false;
}
} // namespace

bool ReadFileToRepair(const std::wstring& path, size_t limit, std::string& bytes, std::wstring& failure)
{
    DWORD error = ERROR_SUCCESS;
    if (ReadWhole(path, limit, bytes, error))
        return true;
    failure = error == ERROR_FILE_TOO_LARGE ? std::wstring(L"The file is larger than any such file can be.")
                                            : L"It could not be read: " + Because(error);
    return false;
}

FileSwapResult SwapFileKeepingOriginal(const std::wstring& givenPath, std::string_view original,
                                       std::string_view replacement, const std::wstring& stamp,
                                       const ReplacementCheck& check, const FileSwapFaults& faults)
{
    FileSwapResult result;
    // A symbolic link is followed: the file the simulator reads is the one replaced, its copy kept beside it.
    const std::wstring path = FileBehindLinks(givenPath);
    // A new file would take the place of one name of a hard-linked file only, the others keeping the old one.
    if (const DWORD names = NamesOf(path); names > 1) {
        result.failure = FormatText(L"The file has %d names (hard links), and a new file would take the place of only "
                                    L"one of them; mend it by hand.",
                                    {static_cast<long long>(names)});
        return result;
    }
    const DWORD attributes = GetFileAttributesW(LongPathForm(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        result.failure = L"It could not be read: " + Because(GetLastError());
        return result;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        result.failure = L"The file is read-only; clear its read-only attribute, then repair again.";
        return result;
    }
    RemoveRepairLeftovers(path);
    DWORD error = ERROR_SUCCESS;
    // The copy is whole before it has its name: a repair cut short leaves no part of it under that name.
    std::wstring copy;
    if (!WriteNewFile(path + L"." + stamp, kTemporarySuffix, original, copy, error) ||
        !NameTheCopy(path, stamp, copy, result.backupPath, error)) {
        if (!copy.empty())
            DeleteFileW(LongPathForm(copy).c_str());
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
    if (!WriteNewFile(path + L"." + stamp, kTemporarySuffix, replacement, temporary, error))
        return giveUp(L"The new file could not be written beside it: " + Because(error));
    if (faults.afterNewFileWritten)
        faults.afterNewFileWritten(temporary);
    std::wstring why;
    if (check && !check(temporary, why))
        return giveUp(why);
    // The original must still be what the repair was made from: a file grown past it has changed too.
    std::string now;
    if (!ReadWhole(path, original.size() + 1, now, error) && error != ERROR_FILE_TOO_LARGE)
        return giveUp(L"It could not be read: " + Because(error));
    if (error == ERROR_FILE_TOO_LARGE || now != original)
        return giveUp(L"The file changed while it was being repaired; run the report again.");
    if (!MoveFileExW(LongPathForm(temporary).c_str(), LongPathForm(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return giveUp(L"The new file could not take its place: " + Because(GetLastError()));
    temporary.clear();
    // The new file keeps the original's attributes (hidden, archive, ...), as a rewrite in place would.
    SetFileAttributesW(LongPathForm(path).c_str(), attributes);
    if (faults.afterSwap)
        faults.afterSwap(path);
    std::string back;
    if (ReadFileToRepair(path, replacement.size() + 1, back, why) && back == replacement) {
        result.done = true;
        return result;
    }
    // Put the original back from its copy, which stays.
    std::wstring restore;
    if (WriteNewFile(path + L"." + stamp, kTemporarySuffix, original, restore, error) &&
        MoveFileExW(LongPathForm(restore).c_str(), LongPathForm(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        result.failure = L"The new file did not read back as it was written, so the original was put back.";
        DeleteFileW(LongPathForm(result.backupPath).c_str());
        result.backupPath.clear();
        return result;
    }
    if (!restore.empty())
        DeleteFileW(LongPathForm(restore).c_str());
    result.unchanged = false;
    result.failure = FormatText(L"The new file did not read back as it was written; the original is kept as %s: "
                                L"copy it back over %s.",
                                {result.backupPath, FileNameOf(path)});
    return result;
}
