#include "tests/windows/WineFixture.h"

#include <shlobj.h>

#include <algorithm>
#include <stdexcept>

#include "probes/FileHelpers.h"
#include "core/SimPlatform.h"
#include "sim/InstallVerifier.h"

namespace testfix {

std::wstring MakeScratchFolder(const std::wstring& hint)
{
    static int counter = 0;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Process ids come round again, so a folder an earlier test program left is never taken for new.
    for (;;) {
        std::wstring folder = std::wstring(temp) + L"tarvik-" + hint + L"-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot make folder " + Narrow(folder));
    }
}

void MakeFolders(const std::wstring& path)
{
    // One level at a time in the long form, so that folders past the old path limit can be made.
    const std::wstring full = LongPathForm(path);
    for (size_t end = full.find(L'\\', 7);; end = full.find(L'\\', end + 1)) {
        const std::wstring level = full.substr(0, end);
        if (!CreateDirectoryW(level.c_str(), nullptr)) {
            DWORD attributes = GetFileAttributesW(level.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                throw std::runtime_error("cannot make folder " + Narrow(level));
        }
        if (end == std::wstring::npos)
            break;
    }
}

std::wstring MakeFolderOfLength(const std::wstring& parent, size_t length)
{
    std::wstring path = parent;
    while (path.size() < length) {
        // Names of at most 200 characters, and none shorter than 2.
        size_t remaining = length - path.size() - 1;
        size_t name = remaining > 200 ? (remaining - 200 < 2 ? 150 : 200) : remaining;
        path += L'\\' + std::wstring(name, L'n');
    }
    MakeFolders(path);
    return path;
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    size_t slash = path.rfind(L'\\');
    if (slash != std::wstring::npos)
        MakeFolders(path.substr(0, slash));
    HANDLE file = CreateFileW(LongPathForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot write " + Narrow(path));
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char block[65536];
    DWORD read = 0;
    while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0)
        bytes.append(block, read);
    CloseHandle(file);
    return bytes;
}

namespace {
std::wstring WithReturns(const std::wstring& text)
{
    std::wstring withReturns;
    for (wchar_t c : text) {
        if (c == L'\n')
            withReturns += L'\r';
        withReturns += c;
    }
    return withReturns;
}

std::string Utf8Of(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}
} // namespace

std::string ReportBytes(const std::wstring& text)
{
    return Utf8Of(WithReturns(text));
}

std::string Utf16ReportBytes(const std::wstring& text, bool bigEndian)
{
    std::string bytes;
    for (const wchar_t unit : WithReturns(text)) {
        const auto low = static_cast<char>(unit & 0xFF);
        const auto high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::string Utf16BytesAsUtf8(const std::string& bytes, bool bigEndian)
{
    std::wstring units;
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        units += static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    if (bytes.size() % 2 != 0)
        units += L'\xFFFD';
    return Utf8Of(units);
}

bool PathExists(const std::wstring& path)
{
    return GetFileAttributesW(LongPathForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

CurrentFolder::CurrentFolder(const std::wstring& folder)
{
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    m_previous = previous;
    SetCurrentDirectoryW(folder.c_str());
}

CurrentFolder::~CurrentFolder()
{
    SetCurrentDirectoryW(m_previous.c_str());
}

namespace {
struct BoxSearch {
    DWORD processId;
    HWND found;
    const std::wstring* caption = nullptr; // any caption where null
    bool messageBoxesOnly = true;          // a message box has its text in the static 0xFFFF
};

BOOL CALLBACK FindOwnDialogWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (processId == search->processId && wcscmp(className, L"#32770") == 0 && IsWindowVisible(window) &&
        (!search->messageBoxesOnly || GetDlgItem(window, 0xFFFF)) &&
        (!search->caption || WindowText(window) == *search->caption)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}
} // namespace

MessageBoxWatcher::MessageBoxWatcher(int button) : m_button(button)
{
    InitializeCriticalSection(&m_lock);
    m_thread = std::thread([this] { Watch(); });
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    m_stop = true;
    m_thread.join();
    DeleteCriticalSection(&m_lock);
}

HWND FindOwnDialog(const std::wstring& caption)
{
    BoxSearch search{GetCurrentProcessId(), nullptr, &caption, false};
    EnumWindows(FindOwnDialogWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<MessageBoxWatcher::Box> MessageBoxWatcher::Boxes() const
{
    EnterCriticalSection(&m_lock);
    std::vector<Box> boxes = m_boxes;
    LeaveCriticalSection(&m_lock);
    return boxes;
}

void MessageBoxWatcher::Watch()
{
    HWND answered = nullptr;
    HWND seen = nullptr;
    DWORD seenAt = 0;
    while (!m_stop) {
        BoxSearch search{GetCurrentProcessId(), nullptr};
        EnumWindows(FindOwnDialogWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found && search.found != answered) {
            Box box{WindowText(search.found), WindowText(GetDlgItem(search.found, 0xFFFF))};
            // A box can be visible a moment before its texts are set, on a busy machine longer; it is
            // taken once both are there, or as it is after a few seconds.
            if (search.found != seen) {
                seen = search.found;
                seenAt = GetTickCount();
            }
            if ((box.caption.empty() || box.text.empty()) && GetTickCount() - seenAt < 5000) {
                Sleep(30);
                continue;
            }
            EnterCriticalSection(&m_lock);
            m_boxes.push_back(box);
            LeaveCriticalSection(&m_lock);
            answered = search.found;
            PostMessageW(GetDlgItem(search.found, m_button), BM_CLICK, 0, 0);
        }
        Sleep(30);
    }
}

HKEY RootKeyOf(RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

bool KeyExists(HKEY root, const std::wstring& keyPath, REGSAM view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void DeleteKeyTree(HKEY root, const std::wstring& keyPath, REGSAM view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS)
        return;
    RegDeleteTreeW(key, nullptr);
    RegCloseKey(key);
    RegDeleteKeyExW(root, keyPath.c_str(), view, 0);
}

void ForgetSimulators()
{
    for (const KnownSimulator& simulator : KnownSimulators()) {
        for (const SimRootLocation& location : simulator.locations)
            for (REGSAM view : kBothViews)
                DeleteKeyTree(RootKeyOf(location.root), location.keyPath, view);
        if (simulator.userCfgPath)
            DeleteFileW(UserCfgPathOf(simulator).c_str());
    }
}

std::wstring UserCfgPathOf(const KnownSimulator& simulator)
{
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, simulator.userCfgFolder == UserFolder::LocalAppData ? CSIDL_LOCAL_APPDATA : CSIDL_APPDATA,
                     nullptr, SHGFP_TYPE_CURRENT, folder);
    return std::wstring(folder) + L"\\" + simulator.userCfgPath;
}

const KnownSimulator& KnownSimulatorNamed(const std::wstring& name)
{
    for (const KnownSimulator& simulator : KnownSimulators())
        if ((*simulator.name ? std::wstring(simulator.name) : GetSimDisplayName(simulator.platform)) == name)
            return simulator;
    throw std::runtime_error("no simulator named " + Narrow(name));
}

void SetRegistryText(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text,
                     REGSAM view)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot create key " + Narrow(keyPath));
    RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void SetScreenDpi(DWORD dpi)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot open the desktop settings");
    RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    RegCloseKey(key);
}

void RecordSimulatorRoot(int platform, const std::wstring& root)
{
    const SimRootLocation location = GetSimRootLocations(platform).front();
    SetRegistryText(RootKeyOf(location.root), location.keyPath, location.valueName, root);
}

std::wstring MakeInstallation(int platform, int coreFiles, const std::wstring& hint)
{
    const std::wstring root = MakeScratchFolder(hint);
    MakeInstallationAt(root, platform, coreFiles);
    return root;
}

void MakeInstallationAt(const std::wstring& root, int platform, int coreFiles)
{
    MakeFolders(root);
    const CoreFileList& list = platform == 9 ? GetFS2004CoreFiles() : GetFSXCoreFiles();
    for (int i = 0; i < coreFiles; ++i)
        WriteBytes(root + L"\\" + list.files[static_cast<size_t>(i)], "core");
}

namespace {
const std::string kSupportHeading = "\r\n\r\n------------------------\r\n\r\nSUPPORT CHECKS\r\n";
const std::string kReportSeparator =
    "\r\n\r\n*********************************************************************\r\n\r\n";
} // namespace

std::vector<std::string> SupportCheckSections(const std::string& bytes)
{
    std::vector<std::string> sections;
    for (size_t start = bytes.find(kSupportHeading); start != std::string::npos;
         start = bytes.find(kSupportHeading, start + 1)) {
        size_t end = bytes.find(kReportSeparator, start);
        sections.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    return sections;
}

std::wstring SystemFilePath(const wchar_t* name)
{
    wchar_t system[MAX_PATH] = {};
#ifdef _WIN64
    GetSystemWow64DirectoryW(system, MAX_PATH);
#else
    GetSystemDirectoryW(system, MAX_PATH);
#endif
    return std::wstring(system) + L"\\" + name;
}

std::wstring WindowsFolder()
{
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    return windows;
}

std::wstring PeTestModuleFolder()
{
    return ProgramFolder() + L"\\pe-modules";
}

std::wstring PeTestModule(const wchar_t* name)
{
    return PeTestModuleFolder() + L"\\" + name;
}

std::wstring ShippedProgramPath()
{
    return ProgramFolder() + L"\\Tarvik.exe";
}

std::wstring WidenReportBytes(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

std::string WithoutSupportChecks(std::string bytes)
{
    for (size_t start = bytes.find(kSupportHeading); start != std::string::npos;
         start = bytes.find(kSupportHeading, start)) {
        size_t end = bytes.find(kReportSeparator, start);
        bytes.erase(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return bytes;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[4096] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 128 ? static_cast<char>(c) : '?';
    return narrow;
}

namespace {
void AppendKeySnapshot(HKEY key, const std::wstring& shownPath, std::wstring& snapshot)
{
    snapshot += L"[" + shownPath + L"]\n";
    DWORD subkeyCount = 0, maxSubkeyChars = 0, valueCount = 0, maxValueNameChars = 0, maxValueBytes = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeyCount, &maxSubkeyChars, nullptr, &valueCount,
                         &maxValueNameChars, &maxValueBytes, nullptr, nullptr) != ERROR_SUCCESS) {
        snapshot += L"[" + shownPath + L"] (cannot be read)\n";
        return;
    }
    static const wchar_t hexDigits[] = L"0123456789abcdef";
    std::vector<std::wstring> values;
    for (DWORD i = 0; i < valueCount; ++i) {
        std::vector<wchar_t> name(maxValueNameChars + 2);
        std::vector<BYTE> data(maxValueBytes + 2);
        DWORD nameChars = static_cast<DWORD>(name.size());
        DWORD dataBytes = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueW(key, i, name.data(), &nameChars, nullptr, &type, data.data(), &dataBytes) != ERROR_SUCCESS)
            continue;
        std::wstring line =
            L"[" + shownPath + L"] \"" + std::wstring(name.data(), nameChars) + L"\" " + std::to_wstring(type) + L":";
        for (DWORD b = 0; b < dataBytes; ++b) {
            line += hexDigits[data[b] >> 4];
            line += hexDigits[data[b] & 15];
        }
        values.push_back(line + L"\n");
    }
    std::sort(values.begin(), values.end());
    for (const std::wstring& line : values)
        snapshot += line;

    std::vector<std::wstring> subkeys;
    for (DWORD i = 0; i < subkeyCount; ++i) {
        std::vector<wchar_t> name(maxSubkeyChars + 2);
        DWORD nameChars = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &nameChars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            subkeys.emplace_back(name.data(), nameChars);
    }
    std::sort(subkeys.begin(), subkeys.end());
    for (const std::wstring& name : subkeys) {
        HKEY subkey = nullptr;
        if (RegOpenKeyExW(key, name.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &subkey) != ERROR_SUCCESS) {
            snapshot += L"[" + shownPath + L"\\" + name + L"] (cannot be opened)\n";
            continue;
        }
        AppendKeySnapshot(subkey, shownPath + L"\\" + name, snapshot);
        RegCloseKey(subkey);
    }
}

} // namespace

std::wstring RegistrySnapshot(HKEY root, const std::wstring& keyPath)
{
    std::wstring snapshot;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &key) != ERROR_SUCCESS)
        return L"[" + keyPath + L"] (cannot be opened)\n";
    AppendKeySnapshot(key, keyPath, snapshot);
    RegCloseKey(key);
    return snapshot;
}

std::string UnixPathOf(const std::wstring& path)
{
    using UnixFileNameFunction = char*(CDECL*)(const wchar_t*);
    auto unixFileName = reinterpret_cast<UnixFileNameFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    char* unixPath = unixFileName ? unixFileName(path.c_str()) : nullptr;
    if (!unixPath)
        return {};
    std::string result = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

// Wine gives no handle to wait on for a Linux program, so the script reports its status in a file.
bool RunLinuxScript(const std::string& script, const std::wstring& folder, const std::string& unixFolder,
                    DWORD timeoutMilliseconds)
{
    const std::wstring statusFile = folder + L".status";
    const std::string unixStatusFile = unixFolder + ".status";
    DeleteFileW(statusFile.c_str());
    // Inside double quotes on a Windows command line; the script itself uses single quotes only.
    const std::string commandLine = "/bin/sh -c \"PATH=/usr/sbin:/usr/bin:/sbin:/bin; (" + script +
                                    ") >/dev/null 2>&1; echo $? >'" + unixStatusFile + ".part'; mv '" + unixStatusFile +
                                    ".part' '" + unixStatusFile + "'\"";
    std::wstring wideCommandLine(commandLine.begin(), commandLine.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", wideCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    if (process.hThread)
        CloseHandle(process.hThread);
    if (process.hProcess)
        CloseHandle(process.hProcess);
    for (DWORD waited = 0; waited < timeoutMilliseconds && !PathExists(statusFile); waited += 50)
        Sleep(50);
    const std::string status = ReadBytes(statusFile);
    DeleteFileW(statusFile.c_str());
    return status == "0\n";
}
RegistryValueRestorer::RegistryValueRestorer(HKEY root, const std::wstring& keyPath, const std::wstring& valueName)
    : m_root(root), m_keyPath(keyPath), m_valueName(valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(m_root, m_keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    DWORD size = 0;
    if (RegQueryValueExW(key, m_valueName.c_str(), nullptr, &m_type, nullptr, &size) == ERROR_SUCCESS) {
        m_data.resize(size);
        m_existed = RegQueryValueExW(key, m_valueName.c_str(), nullptr, &m_type, m_data.data(), &size) == ERROR_SUCCESS;
        m_data.resize(size);
    }
    RegCloseKey(key);
}

RegistryValueRestorer::~RegistryValueRestorer()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(m_root, m_keyPath.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    if (m_existed)
        RegSetValueExW(key, m_valueName.c_str(), 0, m_type, m_data.data(), static_cast<DWORD>(m_data.size()));
    else
        RegDeleteValueW(key, m_valueName.c_str());
    RegCloseKey(key);
}

FullDiskFolder::FullDiskFolder() : m_path(MakeScratchFolder(L"fulldisk")), m_unixPath(UnixPathOf(m_path))
{
    if (m_unixPath.empty())
        return;
    // The filler takes every block; a new file still gets its entry, but not one byte.
    m_ready = RunLinuxScript("mount -t tmpfs -o size=64k tarvik-full '" + m_unixPath + "' && { cat /dev/zero >'" +
                                 m_unixPath + "/filler'; true; }",
                             m_path, m_unixPath);
}

bool FullDiskFolder::Fill(const std::vector<std::pair<std::wstring, std::string>>& files, size_t roomLeft)
{
    if (!m_ready || !DeleteFileW((m_path + L"\\filler").c_str()))
        return false;
    for (const auto& [name, bytes] : files)
        WriteBytes(m_path + L"\\" + name, bytes);
    return RunLinuxScript("free=$(( $(stat -f -c '%a*%S' '" + m_unixPath + "') - " + std::to_string(roomLeft) +
                              " )); head -c $free /dev/zero >'" + m_unixPath + "/filler'",
                          m_path, m_unixPath);
}

FullDiskFolder::~FullDiskFolder()
{
    if (m_ready)
        RunLinuxScript("umount '" + m_unixPath + "' || umount -l '" + m_unixPath + "'", m_path, m_unixPath);
}

RoomyDiskFolder::RoomyDiskFolder() : m_path(MakeScratchFolder(L"roomy")), m_unixPath(UnixPathOf(m_path))
{
    if (!m_unixPath.empty())
        m_ready = RunLinuxScript("mount -t tmpfs -o size=8g tarvik-roomy '" + m_unixPath + "'", m_path, m_unixPath);
}

RoomyDiskFolder::~RoomyDiskFolder()
{
    if (m_ready)
        RunLinuxScript("umount '" + m_unixPath + "' || umount -l '" + m_unixPath + "'", m_path, m_unixPath);
}

// Report.wer as Windows writes it: UTF-16LE with its byte order mark, CR LF line ends.
std::string WerFileBytes(const std::wstring& lines)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : lines) {
        if (c == L'\n')
            bytes += std::string("\r\0", 2);
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::wstring WerCrashLines(const std::wstring& program, uint64_t time, const std::wstring& module,
                           const std::wstring& modulePath)
{
    return L"Version=1\nEventType=APPCRASH\nEventTime=" + std::to_wstring(time) +
           L"\nSig[0].Name=Application Name\nSig[0].Value=" + program +
           L"\nSig[1].Name=Application Version\nSig[1].Value=10.0.61637.0\nSig[3].Name=Fault Module Name\n"
           L"Sig[3].Value=" +
           module +
           L"\nSig[4].Name=Fault Module Version\nSig[4].Value=2.1.0.7\nSig[6].Name=Exception Code\n"
           L"Sig[6].Value=c0000005\nSig[7].Name=Exception Offset\nSig[7].Value=0001a2b4\n"
           L"LoadedModule[0]=D:\\Sims\\FSX\\" +
           program + L"\nLoadedModule[1]=" + modulePath +
           L"\nFriendlyEventName=Stopped working\nAppPath=D:\\Sims\\FSX\\" + program + L"\n";
}

std::vector<std::wstring> NamesIn(const std::wstring& folder, const std::wstring& pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const wchar_t* separator = folder.ends_with(L'\\') ? L"" : L"\\";
    HANDLE search = FindFirstFileW((folder + separator + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0)
            names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path + L"\\" + name);
            else
                DeleteFileW((path + L"\\" + name).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

} // namespace testfix
