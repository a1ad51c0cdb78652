#include "probes/ImportLookup_win.h"

#include <windows.h>

#include <cwchar>
#include <iterator>
#include <string>

#include "checks/common/CheckPaths.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/PeFile_win.h"
#include "probes/Win32DirectorySearch.h"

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

namespace {
// A file name as the file system compares it: upper case over the whole of Unicode, not just Latin-1.
std::wstring FoldedName(std::wstring_view name)
{
    std::wstring folded(name);
    if (!folded.empty())
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, folded.data(), static_cast<int>(folded.size()),
                     folded.data(), static_cast<int>(folded.size()));
    return folded;
}

// Windows takes the dots and spaces off the end of a name before it looks ("a.dll." is "a.dll").
std::wstring_view WithoutTrailingDots(std::wstring_view name)
{
    const size_t end = name.find_last_not_of(L". ");
    return end == std::wstring_view::npos ? std::wstring_view() : name.substr(0, end + 1);
}

// Whether an error of a lookup says that the name is surely not there: a folder that cannot be read
// may hold it.
bool MeansAbsent(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
           error == ERROR_BAD_NETPATH || error == ERROR_DIRECTORY;
}
} // namespace

ImportFile DiskImportLookup::Find(const std::wstring& folder, const std::wstring& dll)
{
    // The resolver asks each folder in turn for one name: the name is folded once for all of them.
    if (dll != m_name) {
        m_name = dll;
        m_foldedName = FoldedName(WithoutTrailingDots(dll));
        m_nameIsDevice = IsDevicePath(dll);
    }
    if (m_nameIsDevice)
        return ImportFile::PresentOther; // a device is never opened
    Listing& listing = ListingOf(folder);
    if (listing.state == Listing::State::Unknowable)
        return ImportFile::PresentOther;
    if (listing.state == Listing::State::AskEachName)
        return AskDisk(folder, dll);
    const auto entry = listing.names.find(m_foldedName);
    if (entry == listing.names.end() || entry->second == Entry::Folder)
        return ImportFile::Absent;
    if (entry->second == Entry::File) {
        const ImportFile kind = KindOfFile(JoinedPath(folder, dll));
        entry->second = kind == ImportFile::Present32   ? Entry::File32
                        : kind == ImportFile::Present64 ? Entry::File64
                                                        : Entry::FileOther;
    }
    return entry->second == Entry::File32   ? ImportFile::Present32
           : entry->second == Entry::File64 ? ImportFile::Present64
                                            : ImportFile::PresentOther;
}

DiskImportLookup::Listing& DiskImportLookup::ListingOf(const std::wstring& folder)
{
    // The same folder comes as the same text again and again: its folded key is remembered by that text.
    const auto alias = m_folderKeys.find(folder);
    if (alias != m_folderKeys.end()) {
        const auto known = m_folders.find(alias->second);
        if (known != m_folders.end()) {
            known->second.lastUse = ++m_uses;
            return known->second;
        }
    }
    const std::wstring key = FoldedName(folder);
    const auto known = m_folders.find(key);
    if (m_folderKeys.size() >= 2 * kRememberedFolders)
        m_folderKeys.clear();
    m_folderKeys.insert_or_assign(folder, key);
    if (known != m_folders.end()) {
        known->second.lastUse = ++m_uses;
        return known->second;
    }
    Listing listing;
    listing.lastUse = ++m_uses;
    // A device is never opened, and a host that does not answer is not waited for: what is there is not known.
    if (IsDevicePath(JoinedPath(folder, L"x")) || !m_hosts.Answers(folder)) {
        listing.state = Listing::State::Unknowable;
    } else {
        WIN32_FIND_DATAW found;
        UniqueFind search(FindFirstEntry(LongPathForm(JoinedPath(folder, L"*")), found));
        if (!search) {
            // A folder that is not there holds nothing; one that cannot be listed may still be looked into.
            if (!MeansAbsent(GetLastError()))
                listing.state = Listing::State::AskEachName;
        } else {
            do {
                if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0)
                    continue;
                if (listing.names.size() == m_listedNames) {
                    listing.state = Listing::State::AskEachName;
                    listing.names = {};
                    break;
                }
                listing.names.emplace(FoldedName(found.cFileName),
                                      found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Entry::Folder : Entry::File);
            } while (FindNextFileW(search.Get(), &found));
        }
    }
    m_names += listing.names.size();
    while ((m_names > kRememberedNames || m_folders.size() >= kRememberedFolders) && !m_folders.empty())
        ForgetOldest();
    return m_folders.emplace(key, std::move(listing)).first->second;
}

void DiskImportLookup::ForgetOldest()
{
    auto oldest = m_folders.begin();
    for (auto it = m_folders.begin(); it != m_folders.end(); ++it)
        if (it->second.lastUse < oldest->second.lastUse)
            oldest = it;
    m_names -= oldest->second.names.size();
    m_folders.erase(oldest);
}

ImportFile DiskImportLookup::AskDisk(const std::wstring& folder, const std::wstring& dll)
{
    const std::wstring key = FoldCase(folder) + L'|' + FoldCase(dll);
    const auto known = m_answers.find(key);
    if (known != m_answers.end())
        return known->second;
    if (m_answers.size() >= kRememberedAnswers)
        m_answers.clear();
    const std::wstring path = JoinedPath(folder, dll);
    ImportFile file = ImportFile::Absent;
    const DWORD attributes = GetFileAttributesW(LongPathForm(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!MeansAbsent(GetLastError()))
            file = ImportFile::PresentOther;
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        file = KindOfFile(path);
    }
    m_answers.emplace(key, file);
    return file;
}
