#include "probes/SupportProbes_win.h"

#include <windows.h>

#include <memory>
#include <unordered_map>

#include "checks/common/CheckPaths.h"
#include "checks/formats/ManifestDependencies.h"
#include "checks/loaderlists/LoaderEntryContext.h"
#include "checks/loaderlists/LoaderListReview.h"
#include "checks/machine/ProgramFilesCheck.h"
#include "checks/modules/RuntimePresence.h"
#include "checks/modules/SimConnectVersions.h"
#include "checks/simulator/ProgramFileCheck.h"
#include "checks/title/TitleCheck.h"
#include "checks/trust/TrustIndex.h"
#include "core/RegistrySentinel.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"
#include "platform/ShellFunctions.h"
#include "platform/UniqueHandles.h"
#include "probes/CrashHistory_win.h"
#include "probes/FileHelpers.h"
#include "probes/FileVersion_win.h"
#include "probes/FolderCounter.h"
#include "probes/InstallVerifier_win.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "probes/loaderlists/LoaderListXml_win.h"
#include "probes/MachineSettings_win.h"
#include "probes/ModuleInspector_win.h"
#include "probes/NetworkHosts_win.h"
#include "probes/PeFile_win.h"
#include "probes/SimLocator.h"
#include "probes/SimulatorsOnMachine_win.h"
#include "probes/SystemProbes.h"
#include "probes/TitleProbes_win.h"
#include "probes/Win32DirectorySearch.h"

namespace {
std::wstring Widened(const std::string& ascii)
{
    return WidenLatin1(ascii);
}

// What one report learns of the modules its lists name: each distinct module is read once, and each
// network host asked once.
class ModuleReader {
public:
    explicit ModuleReader(ModuleInspector& inspector) : m_inspector(inspector) {}

    const ModuleFacts& Read(const std::wstring& path)
    {
        const std::wstring folded = FoldCase(path);
        const auto known = m_modules.find(folded);
        if (known != m_modules.end())
            return known->second;
        // Past this many distinct modules, or imports of them, a repeat is read again rather than
        // remembered: memory stays bounded on a list of any length and modules of thousands of imports.
        if (m_modules.size() >= 4096 || m_imports >= 262144) {
            m_modules.clear();
            m_imports = 0;
        }
        const ModuleFacts& module = m_modules.emplace(folded, m_inspector.Read(path)).first->second;
        m_imports += module.imports.size();
        return module;
    }
    NetworkHosts& Hosts() { return m_hosts; }

private:
    ModuleInspector& m_inspector;
    std::unordered_map<std::wstring, ModuleFacts> m_modules;
    size_t m_imports = 0; // of the modules remembered
    NetworkHosts m_hosts;
};

bool IsTooLargeForALoaderList(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    return GetFileAttributesExW(LongPathForm(path).c_str(), GetFileExInfoStandard, &data) &&
           ((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) > kLargestLoaderListBytes;
}

// The list's own facts; its entries are judged by a review as they are read, and not kept. A stop
// ends the reading at the next entry.
LoaderListFacts ReadLoaderList(const std::wstring& folder, const wchar_t* fileName, const std::wstring& simPath,
                               const std::shared_ptr<const LoaderEntryContext>& context, ModuleReader& modules,
                               const std::atomic<bool>& stop)
{
    LoaderListFacts list;
    list.fileName = fileName;
    list.path = JoinedPath(folder, fileName);
    list.present = !folder.empty() && FileExists(list.path);
    auto review = std::make_shared<LoaderListReview>(list.fileName, context);
    list.review = review;
    if (!list.present)
        return list;
    list.tooLarge = IsTooLargeForALoaderList(list.path);
    const bool isModules = list.fileName == L"dll.xml";
    // The facts of an entry as either reading gives it, judged at once.
    auto judgeEntry = [&](LoaderListAddon&& addon, LoaderEntryFacts entry) {
        if (stop)
            return false;
        entry.name = std::move(addon.name);
        entry.path = std::move(addon.path);
        entry.disabled = std::move(addon.disabled);
        entry.manualLoad = std::move(addon.manualLoad);
        entry.line = addon.line;
        entry.resolvedPath = ResolveLoaderPath(simPath, entry.path);
        if (!entry.path.empty()) {
            // A device is never opened: a console or a pipe that nobody writes can block a read for ever.
            entry.device = IsDevicePath(entry.resolvedPath);
            entry.hostSilent = !entry.device && !modules.Hosts().Answers(entry.resolvedPath);
            entry.exists = !entry.device && !entry.hostSilent && IsFile(entry.resolvedPath);
        }
        if (entry.exists && isModules)
            entry.module = modules.Read(entry.resolvedPath);
        review->Add(std::move(entry));
        return true;
    };
    const LoaderListDocument document = ReadLoaderListXml(
        list.path, list.readError, [&](LoaderListAddon&& addon) { return judgeEntry(std::move(addon), {}); });
    if (!list.readError.empty())
        return list;
    list.wellFormed = document.wellFormed;
    list.errorCode = document.errorCode;
    list.errorLine = document.errorLine;
    list.errorColumn = document.errorColumn;
    list.rootElement = document.rootElement;
    if (document.wellFormed || stop)
        return list;
    // Every entry the damaged list still holds is judged, not only those before the fault: a new review
    // takes the recovered entries in place of the strict reading's, unless the file cannot be read again.
    review = std::make_shared<LoaderListReview>(list.fileName, context);
    std::wstring recoveryError;
    LoaderListRecovery recovery = ReadLoaderListLeniently(list.path, recoveryError, [&](RecoveredAddon&& recovered) {
        LoaderEntryFacts entry;
        entry.recovered = true;
        entry.lastLine = recovered.lastLine;
        return judgeEntry(std::move(recovered.addon), std::move(entry));
    });
    if (!recoveryError.empty())
        return list;
    list.review = review;
    list.recovery = std::move(recovery);
    return list;
}

} // namespace

TrustFacts ReadTrust(int platform)
{
    TrustFacts trust;
    trust.configPath = SimConfigPath(platform);
    UniqueFile file(CreateFileW(LongPathForm(trust.configPath).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file) {
        DWORD error = GetLastError();
        trust.readError =
            error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? L"not present" : FormatErrorText(error);
        return trust;
    }
    std::string bytes;
    char block[65536];
    DWORD read = 0;
    for (;;) {
        if (!ReadFile(file.Get(), block, sizeof block, &read, nullptr)) {
            trust.readError = FormatErrorText(GetLastError());
            return trust;
        }
        if (read == 0)
            break;
        if (bytes.size() + read > kTrustReadBytes) {
            bytes.append(block, static_cast<size_t>(kTrustReadBytes - bytes.size()));
            trust.cut = true;
            break;
        }
        bytes.append(block, read);
    }
    const bool littleEndian = bytes.starts_with("\xFF\xFE");
    if (littleEndian || bytes.starts_with("\xFE\xFF")) {
        trust.configText.reserve(bytes.size() / 2);
        for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
            const auto first = static_cast<unsigned char>(bytes[at]),
                       second = static_cast<unsigned char>(bytes[at + 1]);
            trust.configText += static_cast<wchar_t>(littleEndian ? first | (second << 8) : (first << 8) | second);
        }
    } else {
        UINT codePage = 1252;
        size_t skip = 0;
        if (bytes.starts_with("\xEF\xBB\xBF")) {
            codePage = CP_UTF8;
            skip = 3;
        }
        const int chars =
            MultiByteToWideChar(codePage, 0, bytes.data() + skip, static_cast<int>(bytes.size() - skip), nullptr, 0);
        trust.configText.assign(static_cast<size_t>(chars > 0 ? chars : 0), L'\0');
        if (chars > 0)
            MultiByteToWideChar(codePage, 0, bytes.data() + skip, static_cast<int>(bytes.size() - skip),
                                trust.configText.data(), chars);
    }
    trust.read = true;
    return trust;
}

namespace {
SideBySideFacts ListSideBySide(const std::atomic<bool>& stop)
{
    SideBySideFacts facts;
    wchar_t windows[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        facts.error = FormatErrorText(GetLastError());
        return facts;
    }
    const std::wstring pattern = JoinedPath(windows, L"WinSxS\\x86_microsoft.*");
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileW(pattern.c_str(), &found));
    if (!search) {
        DWORD error = GetLastError();
        facts.listed = error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES;
        if (!facts.listed)
            facts.error = FormatErrorText(error);
        return facts;
    }
    facts.listed = true;
    const std::wstring prefixes[] = {kSimConnectAssemblyPrefix, kRuntimeAssemblyPrefixes[0],
                                     kRuntimeAssemblyPrefixes[1]};
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        const std::wstring name = FoldCase(found.cFileName);
        for (const std::wstring& prefix : prefixes)
            if (name.starts_with(FoldCase(prefix)))
                facts.folderNames.push_back(found.cFileName);
    } while (!stop && FindNextFileW(search.Get(), &found));
    return facts;
}

std::vector<RuntimeFileFacts> ListSystemRuntimes()
{
    wchar_t system[MAX_PATH] = {};
    // The 32-bit system folder: what a 32-bit program sees as System32 is SysWOW64 on 64-bit Windows.
#ifdef _WIN64
    UINT length = GetSystemWow64DirectoryW(system, MAX_PATH);
#else
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
#endif
    std::vector<RuntimeFileFacts> runtimes;
    if (length == 0 || length >= MAX_PATH)
        return runtimes;
    for (size_t i = 0; i < kSystemRuntimeFileCount; ++i) {
        const std::wstring path = JoinedPath(system, kSystemRuntimeFiles[i]);
        if (IsFile(path))
            runtimes.push_back({kSystemRuntimeFiles[i], GetFileVersionText(path)});
    }
    return runtimes;
}

DriveSpaceFacts FreeSpaceOf(const wchar_t* role, const std::wstring& folder)
{
    DriveSpaceFacts drive;
    drive.role = role;
    drive.path = folder;
    ULARGE_INTEGER available = {};
    if (!folder.empty() &&
        GetDiskFreeSpaceExW(LongPathForm(WithTrailingBackslash(folder)).c_str(), &available, nullptr, nullptr)) {
        drive.known = true;
        drive.freeBytes = available.QuadPart;
    } else {
        drive.error = FormatErrorText(folder.empty() ? ERROR_PATH_NOT_FOUND : GetLastError());
    }
    return drive;
}

std::wstring EnvironmentText(const wchar_t* name)
{
    std::wstring value(32767, L'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

// Enters no further folder once a stop is asked, so that counting a large tree ends within a folder.
class StoppableSearch : public DirectorySearch {
public:
    StoppableSearch(DirectorySearch& search, const std::atomic<bool>& stop) : m_search(search), m_stop(stop) {}
    bool ForEachMatch(const std::wstring& pattern, const std::function<void(const DirectoryEntry&)>& visit) override
    {
        return !m_stop && m_search.ForEachMatch(pattern, [&](const DirectoryEntry& entry) {
            if (!m_stop)
                visit(entry);
        });
    }
    bool ForEachEntry(const std::wstring& folderPath, const std::function<void(const DirectoryEntry&)>& visit) override
    {
        return !m_stop && m_search.ForEachEntry(folderPath, [&](const DirectoryEntry& entry) {
            if (!m_stop)
                visit(entry);
        });
    }
    std::optional<FolderIdentity> IdentifyFolder(const std::wstring& path) override
    {
        return m_search.IdentifyFolder(path);
    }

private:
    DirectorySearch& m_search;
    const std::atomic<bool>& m_stop;
};

VirtualStoreFacts LookAtVirtualStore(const std::wstring& simPath, const std::atomic<bool>& stop)
{
    const std::vector<std::wstring> programFiles = {
        EnvironmentText(L"ProgramFiles"), EnvironmentText(L"ProgramFiles(x86)"), EnvironmentText(L"ProgramW6432")};
    VirtualStoreFacts store = LocateVirtualStore(simPath, programFiles, EnvironmentText(L"LOCALAPPDATA"));
    if (store.storePath.empty())
        return store;
    const std::wstring longStore = LongPathForm(store.storePath);
    store.storeExists = IsFolder(store.storePath);
    if (!store.storeExists)
        return store;
    Win32DirectorySearch disk;
    StoppableSearch search(disk, stop);
    uint64_t folders = 0;
    store.storeFiles = CountFolderTree(search, longStore, folders);
    search.ForEachMatch(WithTrailingBackslash(longStore) + L"*", [&](const DirectoryEntry& entry) {
        if (entry.name != L"." && entry.name != L".." && store.firstEntries.size() < kVirtualStoreEntriesShown)
            store.firstEntries.push_back(entry.isDirectory ? entry.name + L"\\" : entry.name);
    });
    return store;
}

std::wstring IsoTimeUtc(const FILETIME& time)
{
    SYSTEMTIME utc = {};
    if (!FileTimeToSystemTime(&time, &utc))
        return L"unknown";
    wchar_t text[32];
    swprintf(text, 32, L"%04u-%02u-%02uT%02u:%02u:%02uZ", utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute,
             utc.wSecond);
    return text;
}

GaugeFileFacts LookAtGauge(const std::wstring& simPath, const std::wstring& file, ModuleInspector& inspector)
{
    GaugeFileFacts gauge;
    gauge.file = file;
    const std::wstring path = JoinedPath(simPath, file);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(LongPathForm(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return gauge;
    gauge.exists = true;
    gauge.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    gauge.lastWriteUtc = IsoTimeUtc(data.ftLastWriteTime);
    gauge.version = GetFileVersionText(path);
    ReadGaugeContents(path, inspector, gauge);
    return gauge;
}
// What each location of each platform records, and whether the folder it names holds that simulator.
std::vector<RecordedRootFacts> LookAtRecordedRoots()
{
    std::vector<RecordedRootFacts> roots;
    for (int platform : {SimPlatformFS2004, SimPlatformFSX, SimPlatformFSXSE, SimPlatformPrepar3Dv2}) {
        for (const SimRootLocation& location : GetRecordedSimRootLocations(platform)) {
            RecordedRootFacts root;
            root.platform = platform;
            root.location = location;
            const std::wstring folder = ReadSimRootLocation(location);
            root.recorded = folder != kNoStringFound && !folder.empty();
            if (root.recorded) {
                root.folder = folder;
                int present = 0;
                if (!IsFolder(folder))
                    root.state = RecordedRootFacts::State::Missing;
                else if (platform == SimPlatformFS2004 ? VerifyFS2004Files(folder, &present)
                                                       : VerifyFSXFiles(folder, &present))
                    root.state = RecordedRootFacts::State::HoldsSimulator;
                else
                    root.state = RecordedRootFacts::State::NoSimulator;
            }
            roots.push_back(std::move(root));
        }
    }
    return roots;
}

AccountFacts LookAtAccount()
{
    AccountFacts account;
    account.runningAs = GetWindowsAccountName();
    LPWSTR user = nullptr;
    DWORD bytes = 0;
    if (!late::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSUserName, &user,
                                           &bytes)) {
        account.sessionError = FormatErrorText(GetLastError());
        return account;
    }
    account.sessionUser = user ? user : L"";
    late::WTSFreeMemory(user);
    if (account.sessionUser.empty())
        account.sessionError = L"the session names no user";
    return account;
}
} // namespace

SupportFacts GatherSupportFacts(const SupportSubject& subject, const std::atomic<bool>& stop)
{
    SupportFacts facts;
    facts.platform = subject.platform;
    facts.simPath = subject.simPath;
    facts.rootSource = subject.rootSource;
    // What the entries are judged against comes first, so that each entry is judged as it is read.
    if (SimConfigFile(subject.platform))
        facts.trust = ReadTrust(subject.platform);
    facts.sideBySide = ListSideBySide(stop);
    facts.systemRuntimes = ListSystemRuntimes();
    // The modules the simulator crashed in are known before the lists, so each entry can be matched.
    facts.crashes = GatherCrashHistory(SimProgramFile(subject.platform), stop);
    facts.dotNet = ReadDotNetFacts();
    facts.winTrust = ReadWinTrustFacts();
    ModuleInspector inspector(subject.simPath, stop);
    if (SimConfigFile(subject.platform)) {
        const auto context = std::make_shared<const LoaderEntryContext>(facts);
        const std::wstring folder = LoaderListFolderPath(subject.platform);
        ModuleReader modules(inspector);
        facts.loaderLists.push_back(ReadLoaderList(folder, L"dll.xml", subject.simPath, context, modules, stop));
        facts.loaderLists.push_back(ReadLoaderList(folder, L"exe.xml", subject.simPath, context, modules, stop));
    }
    facts.program.fileName = SimProgramFile(subject.platform);
    facts.program.path = JoinedPath(subject.simPath, facts.program.fileName);
    facts.program.present = IsFile(facts.program.path);
    if (facts.program.present) {
        facts.program.version = GetFileVersionText(facts.program.path);
        const PeImageFacts image = ReadPeFile(facts.program.path);
        facts.program.manifestRead = image.fileRead && image.isPe;
        facts.program.executionLevel = Widened(RequestedExecutionLevel(image.manifest));
    }
    facts.drives = {FreeSpaceOf(L"simulator", subject.simPath), FreeSpaceOf(L"report", subject.reportFolder)};
    facts.virtualStore = LookAtVirtualStore(subject.simPath, stop);
    facts.title.name = subject.titleName;
    facts.title.index = subject.title;
    facts.title.folders = LookAtTitleFolders(subject.simPath, subject.titleFolders);
    for (const std::wstring& file : subject.gaugeFiles) {
        if (stop)
            return facts;
        facts.gauges.push_back(LookAtGauge(subject.simPath, file, inspector));
    }
    facts.account = LookAtAccount();
    facts.recordedRoots = LookAtRecordedRoots();
    facts.simulators = FindSimulatorsOnMachine();
    if (NoneOfItsFolders(facts.title))
        facts.title.elsewhere = FindTitleElsewhere(subject.title, subject.simPath, facts.simulators);
    wchar_t program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        facts.toolVersion = GetFileVersionText(program);
    return facts;
}
