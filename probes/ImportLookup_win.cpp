#include "probes/ImportLookup_win.h"

#include <windows.h>

#include <cwchar>
#include <iterator>
#include <string>

#include "checks/common/CheckPaths.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/PeFile_win.h"

namespace {
const wchar_t* const kKnownDllsKey = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs";

std::wstring FolderFrom(UINT(WINAPI* ask)(LPWSTR, UINT))
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ask(folder, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(folder, length);
}

bool IsAbsoluteFolder(const std::wstring& folder)
{
    return (folder.size() >= 3 && folder[1] == L':' && folder[2] == L'\\') || folder.starts_with(L"\\\\");
}

// PATH's folders in order: quotes taken off, empty and relative entries left out (a relative one is taken
// from the simulator's current folder, which this process cannot know).
std::vector<std::wstring> PathFolders()
{
    std::vector<std::wstring> folders;
    std::wstring path(32767, L'\0'); // the longest value an environment variable holds
    const DWORD length = GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size())
        return folders;
    path.resize(length);
    size_t start = 0;
    while (start <= path.size() && folders.size() < kMaxPathFolders) {
        size_t end = path.find(L';', start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring folder = path.substr(start, end - start);
        std::erase(folder, L'"');
        if (IsAbsoluteFolder(folder))
            folders.push_back(std::move(folder));
        start = end + 1;
    }
    return folders;
}

// The DLL names that KnownDLLs lists ("kernel32.dll"); its DllDirectory values name folders and are left out.
std::unordered_set<std::wstring> KnownDlls()
{
    std::unordered_set<std::wstring> names;
    UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKnownDllsKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return names;
    for (DWORD index = 0; index < kMaxKnownDlls; ++index) {
        wchar_t name[256] = {};
        wchar_t data[MAX_PATH + 1] = {};
        DWORD nameChars = static_cast<DWORD>(std::size(name));
        DWORD dataBytes = sizeof data - sizeof(wchar_t); // the data need not end in a NUL: room is left for one
        DWORD type = 0;
        const LONG result = RegEnumValueW(key.Get(), index, name, &nameChars, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataBytes);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const std::wstring value(data, wcsnlen(data, dataBytes / sizeof(wchar_t)));
        if (!value.empty() && value.find_first_of(L"\\/%:") == std::wstring::npos)
            names.insert(FoldCase(value));
    }
    return names;
}

ImportFile KindOfFile(const std::wstring& path)
{
    switch (ModuleKindOf(ReadPeFile(path))) {
    case ModuleKind::Dll32:
    case ModuleKind::Exe32:
        return ImportFile::Present32;
    case ModuleKind::Image64:
        return ImportFile::Present64;
    default:
        return ImportFile::PresentOther;
    }
}
} // namespace

ImportSearch ReadImportSearch(const std::wstring& programFolder)
{
    ImportSearch search;
    search.programFolder = programFolder;
    // A 32-bit program's System32 is SysWOW64 on 64-bit Windows; 32-bit Windows has no SysWOW64.
    search.systemFolder = FolderFrom(GetSystemWow64DirectoryW);
    if (search.systemFolder.empty())
        search.systemFolder = FolderFrom(GetSystemDirectoryW);
    search.windowsFolder = FolderFrom(GetWindowsDirectoryW);
    search.pathFolders = PathFolders();
    search.knownDlls = KnownDlls();
    return search;
}

ImportFile DiskImportLookup::Find(const std::wstring& folder, const std::wstring& dll)
{
    const std::wstring key = FoldCase(folder) + L'|' + FoldCase(dll);
    const auto known = m_answers.find(key);
    if (known != m_answers.end())
        return known->second;
    if (m_answers.size() >= kRememberedAnswers)
        m_answers.clear();
    const std::wstring path = JoinedPath(folder, dll);
    ImportFile file = ImportFile::Absent;
    // A device is never opened, and a host that does not answer is not waited for: what is there is not known.
    if (IsDevicePath(path) || !m_hosts.Answers(path)) {
        file = ImportFile::PresentOther;
    } else {
        const DWORD attributes = GetFileAttributesW(LongPathForm(path).c_str());
        const DWORD error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            file = KindOfFile(path);
        // Only a name that is surely not there is absent: a folder that cannot be read may hold it.
        else if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
                 error != ERROR_INVALID_NAME && error != ERROR_BAD_NETPATH)
            file = ImportFile::PresentOther;
    }
    m_answers.emplace(key, file);
    return file;
}
