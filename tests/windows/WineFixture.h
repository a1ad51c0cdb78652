#pragma once
// Helpers for tests that run under Wine against the real registry, file system and windows.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sim/SimRootLocations.h"

namespace testfix {

// A new, empty folder for one test under the prefix's temporary folder.
std::wstring MakeScratchFolder(const std::wstring& hint);

void MakeFolders(const std::wstring& path);
// Writes bytes to a file, making its folders first.
void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
// The bytes a report holds for a Latin-1 text: each line feed as CR LF.
std::string ReportBytes(const std::wstring& text);
bool PathExists(const std::wstring& path);

// Changes the current folder for the life of the object.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& folder);
    ~CurrentFolder();

private:
    std::wstring m_previous;
};

// Watches this process for a message box, notes its caption and text, and presses a button on it,
// so that a test can call code that shows a box and still finish.
class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(int button = IDOK);
    ~MessageBoxWatcher();

    struct Box {
        std::wstring caption;
        std::wstring text;
    };
    std::vector<Box> Boxes() const;

private:
    void Watch();

    int m_button;
    std::atomic<bool> m_stop{false};
    mutable CRITICAL_SECTION m_lock;
    std::vector<Box> m_boxes;
    std::thread m_thread;
};

HKEY RootKeyOf(RegistryRoot root);
// The registry as a 64-bit and as a 32-bit program sees it. On 64-bit Windows a 32-bit program's
// HKLM\Software is the Wow6432Node branch; 0 is this test program's own view.
constexpr REGSAM kView64 = KEY_WOW64_64KEY;
constexpr REGSAM kView32 = KEY_WOW64_32KEY;
constexpr REGSAM kBothViews[] = {kView64, kView32};
bool KeyExists(HKEY root, const std::wstring& keyPath, REGSAM view = 0);
// Removes a key with all it holds, in one view.
void DeleteKeyTree(HKEY root, const std::wstring& keyPath, REGSAM view);
// Removes every registry location of every simulator, in both views.
void ForgetSimulators();
// Writes a text value, as an installer of the given view would.
void SetRegistryText(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text,
                     REGSAM view = 0);
// Records root in the first registry location of the platform.
void RecordSimulatorRoot(int platform, const std::wstring& root);
// A new simulator folder holding the first coreFiles of the platform's ten core files.
std::wstring MakeInstallation(int platform, int coreFiles);

std::wstring WindowText(HWND window);
std::string Narrow(const std::wstring& text);

} // namespace testfix
