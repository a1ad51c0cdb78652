#include "WineFixture.h"

#include <shlobj.h>

#include <stdexcept>

#include "sim/InstallVerifier.h"

namespace testfix {

std::wstring MakeScratchFolder(const std::wstring& hint)
{
    static int counter = 0;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"tarvik-" + hint + L"-" + std::to_wstring(GetCurrentProcessId()) +
                          L"-" + std::to_wstring(++counter);
    MakeFolders(folder);
    return folder;
}

void MakeFolders(const std::wstring& path)
{
    int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS && result != ERROR_FILE_EXISTS)
        throw std::runtime_error("cannot make folder " + Narrow(path));
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    size_t slash = path.rfind(L'\\');
    if (slash != std::wstring::npos)
        MakeFolders(path.substr(0, slash));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot write " + Narrow(path));
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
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

std::string ReportBytes(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text) {
        if (c == L'\n')
            bytes += '\r';
        bytes += static_cast<char>(c);
    }
    return bytes;
}

bool PathExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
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
};

BOOL CALLBACK FindOwnMessageBox(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (processId == search->processId && wcscmp(className, L"#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, 0xFFFF)) {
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
    while (!m_stop) {
        BoxSearch search{GetCurrentProcessId(), nullptr};
        EnumWindows(FindOwnMessageBox, reinterpret_cast<LPARAM>(&search));
        if (search.found && search.found != answered) {
            Box box{WindowText(search.found), WindowText(GetDlgItem(search.found, 0xFFFF))};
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
    for (int platform : {9, 10, 11, 12})
        for (const SimRootLocation& location : GetSimRootLocations(platform))
            for (REGSAM view : kBothViews)
                DeleteKeyTree(RootKeyOf(location.root), location.keyPath, view);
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

void RecordSimulatorRoot(int platform, const std::wstring& root)
{
    const SimRootLocation location = GetSimRootLocations(platform).front();
    SetRegistryText(RootKeyOf(location.root), location.keyPath, location.valueName, root);
}

std::wstring MakeInstallation(int platform, int coreFiles)
{
    const std::wstring root = MakeScratchFolder(L"install");
    const CoreFileList& list = platform == 9 ? GetFS2004CoreFiles() : GetFSXCoreFiles();
    for (int i = 0; i < coreFiles; ++i)
        WriteBytes(root + L"\\" + list.files[static_cast<size_t>(i)], "core");
    return root;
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

} // namespace testfix
