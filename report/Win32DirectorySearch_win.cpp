#include "Win32DirectorySearch.h"

#include <windows.h>

#include "platform/UniqueHandles.h"

namespace {
// Without short names and with larger directory reads where the system offers them (Windows 7 on);
// older systems refuse those flags as invalid, and get the plain search.
HANDLE FindFirst(const std::wstring& pattern, WIN32_FIND_DATAW& found)
{
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)
        search = FindFirstFileW(pattern.c_str(), &found);
    return search;
}
} // namespace

bool Win32DirectorySearch::ForEachMatch(const std::wstring& pattern,
                                        const std::function<void(const DirectoryEntry&)>& visit)
{
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirst(pattern, found));
    if (!search)
        return false;
    const size_t lastBackslash = pattern.rfind(L'\\');
    const size_t folderLength = lastBackslash == std::wstring::npos ? 0 : lastBackslash + 1;
    // Entries are reused so their texts keep their buffers; only folders carry a path, as only they
    // are entered later.
    DirectoryEntry file;
    DirectoryEntry folder;
    folder.isDirectory = true;
    folder.fullPath.assign(pattern, 0, folderLength);
    do {
        const bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            folder.name = found.cFileName;
            folder.isLink = isLink;
            folder.fullPath.resize(folderLength);
            folder.fullPath += folder.name;
            visit(folder);
        } else {
            file.name = found.cFileName;
            file.isLink = isLink;
            visit(file);
        }
    } while (FindNextFileW(search.Get(), &found));
    return true;
}

std::optional<FolderIdentity> Win32DirectorySearch::IdentifyFolder(const std::wstring& path)
{
    // No access rights are needed to read a folder's identity; backup semantics open folders.
    UniqueFile folder(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(folder.Get(), &info))
        return std::nullopt;
    return FolderIdentity{info.dwVolumeSerialNumber,
                          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}
