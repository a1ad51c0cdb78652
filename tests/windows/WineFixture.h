#pragma once
// Helpers for tests that run under Wine against the real registry, file system and windows.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/KnownSimulators.h"
#include "sim/SimRootLocations.h"

namespace testfix {

// A new, empty folder for one test under the prefix's temporary folder.
std::wstring MakeScratchFolder(const std::wstring& hint);

// Makes a folder and its parents, at any length.
void MakeFolders(const std::wstring& path);
// Makes and answers a folder under parent whose path has exactly length characters.
std::wstring MakeFolderOfLength(const std::wstring& parent, size_t length);
// Removes a folder with all it holds; what cannot be removed is left.
void RemoveTree(const std::wstring& path);
// Writes bytes to a file, making its folders first.
void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
// The bytes a UTF-8 report holds for a text: each line feed as CR LF. Windows' own converter makes them,
// not the program's.
std::string ReportBytes(const std::wstring& text);
// The same for a UTF-16 report of either byte order, unit by unit.
std::string Utf16ReportBytes(const std::wstring& text, bool bigEndian);
// UTF-16 bytes as the UTF-8 bytes of the same text, by Windows' own converter (half a unit at the end as
// U+FFFD), so that a UTF-16 report is held to what a UTF-8 one must be.
std::string Utf16BytesAsUtf8(const std::string& bytes, bool bigEndian);
// What a report file that Tarvik creates begins with.
inline const std::string kReportByteOrderMark = "\xEF\xBB\xBF";
bool PathExists(const std::wstring& path);
// The names in a folder that match a pattern ("*", "*.bak"), sorted, without "." and "..".
std::vector<std::wstring> NamesIn(const std::wstring& folder, const std::wstring& pattern = L"*");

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
// Removes every registry location of every simulator, in both views, and every UserCfg.opt.
void ForgetSimulators();
// Where a simulator of the packages kind keeps its UserCfg.opt for this user.
std::wstring UserCfgPathOf(const KnownSimulator& simulator);
// The known simulator of that name, as the report names it.
const KnownSimulator& KnownSimulatorNamed(const std::wstring& name);
// Writes a text value, as an installer of the given view would.
void SetRegistryText(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text,
                     REGSAM view = 0);
// The screen's scale in dots per inch (96 at 100 %), as Windows reads it from the user's settings when a
// program starts: programs started afterwards are laid out at it.
void SetScreenDpi(DWORD dpi);
// Records root in the first registry location of the platform.
void RecordSimulatorRoot(int platform, const std::wstring& root);
// A new simulator folder holding the first coreFiles of the platform's ten core files.
std::wstring MakeInstallation(int platform, int coreFiles, const std::wstring& hint = L"install");
// The same in the folder given, made if missing.
void MakeInstallationAt(const std::wstring& root, int platform, int coreFiles);

// A file of the 32-bit system folder (SysWOW64 on 64-bit Windows), whatever the test program's own
// bitness: the simulators load only 32-bit modules.
std::wstring SystemFilePath(const wchar_t* name);
// The Windows folder.
std::wstring WindowsFolder();
// The modules CMake builds for the tests from tests/windows/modules/, in pe-modules beside the running
// program, and one of them by its file name.
std::wstring PeTestModuleFolder();
std::wstring PeTestModule(const wchar_t* name);
// Tarvik.exe beside the running test program: a real program with a version resource.
std::wstring ShippedProgramPath();

// The report's bytes without the support-checks section that ends each report: what the report's
// older blocks must still be, byte for byte.
std::string WithoutSupportChecks(std::string bytes);
// The support-checks sections of the report's bytes, each from its heading to the report's end.
std::vector<std::string> SupportCheckSections(const std::string& bytes);
// The characters of UTF-8 report bytes, read by Windows' own converter.
std::wstring WidenReportBytes(const std::string& bytes);

std::wstring WindowText(HWND window);
// A visible dialog or message box of this test program with this caption, or null: a window of the same
// caption that another program shows is never taken for it.
HWND FindOwnDialog(const std::wstring& caption);
std::string Narrow(const std::wstring& text);

// Every key below keyPath and each of its values (with its key's path, name, type and data) on a line of
// its own, in a fixed order, for comparing the registry before and after an operation. Links are shown
// as links, not followed.
std::wstring RegistrySnapshot(HKEY root, const std::wstring& keyPath);

// Puts one registry value back as it was on destruction (removes it when it was missing), so that a
// test may change it meanwhile.
class RegistryValueRestorer {
public:
    RegistryValueRestorer(HKEY root, const std::wstring& keyPath, const std::wstring& valueName);
    ~RegistryValueRestorer();
    RegistryValueRestorer(const RegistryValueRestorer&) = delete;
    RegistryValueRestorer& operator=(const RegistryValueRestorer&) = delete;

private:
    HKEY m_root;
    std::wstring m_keyPath;
    std::wstring m_valueName;
    bool m_existed = false;
    DWORD m_type = REG_NONE;
    std::vector<BYTE> m_data;
};

// The Linux path of a Windows path, as Wine maps it; empty outside Wine.
std::string UnixPathOf(const std::wstring& path);
// Runs a shell script on the Linux side (Wine starts Linux programs as they are) and answers whether it
// ended with status 0 within timeoutMilliseconds. Its status passes through a file beside folder, whose
// Linux path is unixFolder.
bool RunLinuxScript(const std::string& script, const std::wstring& folder, const std::string& unixFolder,
                    DWORD timeoutMilliseconds = 30000);

// A new folder on a 64 KiB file system of its own, filled to its last byte: a disk that is full. It is
// mounted from the Linux side (Wine starts Linux programs as they are), which needs root there; where
// that fails, Ready() is false. Unmounted again on destruction.
class FullDiskFolder {
public:
    FullDiskFolder();
    ~FullDiskFolder();
    FullDiskFolder(const FullDiskFolder&) = delete;
    FullDiskFolder& operator=(const FullDiskFolder&) = delete;

    bool Ready() const { return m_ready; }
    const std::wstring& Path() const { return m_path; }
    // Lays files (name in the folder, bytes) on the disk and fills it again, leaving roomLeft bytes free.
    bool Fill(const std::vector<std::pair<std::wstring, std::string>>& files, size_t roomLeft);

private:
    std::wstring m_path;
    std::string m_unixPath;
    bool m_ready = false;
};

// A folder on a file system of its own with room to spare (8 GiB, taking memory only for what is written), so that
// a healthy installation laid there has the free space a customer's has, however full the disk running the tests
// is. Not ready where no file system can be mounted: the folder is then on the tests' own disk.
class RoomyDiskFolder {
public:
    RoomyDiskFolder();
    ~RoomyDiskFolder();
    RoomyDiskFolder(const RoomyDiskFolder&) = delete;
    RoomyDiskFolder& operator=(const RoomyDiskFolder&) = delete;

    bool Ready() const { return m_ready; }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    std::string m_unixPath;
    bool m_ready = false;
};

// Report.wer as Windows writes it, UTF-16LE with its byte order mark and CR LF line ends, and the lines
// of a crash of program (in D:\Sims\FSX) at time (a FILETIME) in module, loaded from modulePath.
std::string WerFileBytes(const std::wstring& lines);
std::wstring WerCrashLines(const std::wstring& program, uint64_t time, const std::wstring& module,
                           const std::wstring& modulePath);

} // namespace testfix
