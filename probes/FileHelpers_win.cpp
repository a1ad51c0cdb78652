#include "probes/FileHelpers.h"

#include <windows.h>

#include "platform/UniqueHandles.h"

std::wstring LongPathForm(const std::wstring& path)
{
    if (path.empty())
        return path;
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return path;
    full.resize(length);
    return ExtendedLengthPath(full);
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(LongPathForm(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(LongPathForm(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::wstring& path)
{
    if (path.empty())
        return false;
    // Windows finds nothing for a name ending in a separator; Wine would find the folder.
    if (path.back() == L'\\' || path.back() == L'/')
        return false;
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileW(LongPathForm(path).c_str(), &found));
    return search.IsValid();
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return FolderOfPath(std::wstring(path, length < MAX_PATH ? length : 0));
}

std::wstring CurrentFolder()
{
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(needed, L'\0');
    DWORD length = needed ? GetCurrentDirectoryW(needed, folder.data()) : 0;
    folder.resize(length < needed ? length : 0);
    return folder;
}

std::wstring JoinedPath(const std::wstring& folder, const std::wstring& name)
{
    return folder.empty() ? name : WithTrailingBackslash(folder) + name;
}

bool ReadFirstBytes(const std::wstring& path, size_t limit, std::vector<uint8_t>& bytes, DWORD& error)
{
    UniqueFile file(CreateFileW(LongPathForm(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        error = GetLastError();
        return false;
    }
    bytes.resize(limit);
    size_t filled = 0;
    while (filled < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes.data() + filled, static_cast<DWORD>(bytes.size() - filled), &read, nullptr)) {
            error = GetLastError();
            return false;
        }
        if (read == 0)
            break;
        filled += read;
    }
    bytes.resize(filled);
    return true;
}
