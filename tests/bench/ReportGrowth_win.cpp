// One side of tarvik_bench's report-growth lines, or one run of its hostile-input lines, in a process of
// its own so that the peak working set it prints is that run's alone:
//   report_growth.exe report SIMFOLDER   the whole report, as "Start" writes it, on FSX installed in
//                                        SIMFOLDER, into DataReport.txt in a working folder of its own
//   report_growth.exe floor SIMFOLDER    XmlLite reading FSX's dll.xml node by node, collecting each
//                                        <Path> text, and GetFileAttributesW for each path in SIMFOLDER
//   report_growth.exe headers SIMFOLDER  the same list read the same way, and the first 4 KiB of each
//                                        path's file, where a module's PE headers lie
//   report_growth.exe listing FOLDER     FindFirstFileExW over FOLDER, its sub-folders counted
//   report_growth.exe lookups SIMFOLDER N the same list read the same way; the folders the loader
//                                        searches listed once into hash sets, then for each path its
//                                        folder listed and its file read, and each of its N imports
//                                        (UniqueDllNames, the folder's number the prefix) looked up in
//                                        each set
//   report_growth.exe close SIMFOLDER MS the whole report on a worker thread, as the window runs it, with
//                                        the stop set MS milliseconds in, as closing the window sets it
// Lays nothing: FSX's dll.xml is the caller's. Does one run and prints "SECONDS PEAK COUNT" on one line:
// the run's time, the process's peak working set in bytes, and what it counted (the report's problems,
// or -1 when it was not written; a floor's paths or folders). Close adds the seconds from setting the
// stop to the report's return, or -1 when the report ended before the stop was set.
#include <windows.h>
#include <psapi.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "catalogue/TitleCatalogue.h"
#include "core/SimPlatform.h"
#include "platform/UniqueHandles.h"
#include "platform/WorkerThread.h"
#include "probes/FileHelpers.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "report/ReportRun.h"
#include "tests/ImportingModule.h"
#include "tests/bench/BenchCompare.h"

namespace {
// Declared by mingw-w64's xmllite.h, but no library of it defines it.
const IID kXmlReaderInterface = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

class NoProgress : public ProgressStepper {
public:
    void Step() override {}
};

// The report goes to the current folder: one of its own, without a report from before, which the new
// one would be appended to.
void EnterEmptyWorkingFolder()
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring work = std::wstring(temp) + L"tarvik-bench-growth";
    CreateDirectoryW(work.c_str(), nullptr);
    SetCurrentDirectoryW(work.c_str());
    DeleteFileW((work + L"\\DataReport.txt").c_str());
}

// The whole report on FSX in simFolder, as the window hands it over; the title's folders and gauge
// files are left out, so that what grows with the list is not hidden behind a walk of the title's
// files. The number of problems it found, or -1 when it was not written.
int WholeReport(const std::wstring& simFolder, const std::atomic<bool>& stop)
{
    ReportSubject subject;
    subject.platform = SimPlatformFSX;
    subject.simName = L"Microsoft Flight Simulator X";
    subject.simPath = simFolder;
    subject.titleName = g_strTitles[7];
    subject.dateText = CurrentReportDate();
    subject.appDir = ProgramFolder();
    NoProgress progress;
    ReportRunOutcome outcome;
    if (!RunDataReport(subject, {}, progress, stop, outcome))
        return -1;
    return outcome.problemCount;
}

// A report that the window is closed on: the report runs on a worker thread, as behind the window.
struct ClosedReport {
    std::wstring simFolder;
    std::atomic<bool> stop{false};
    int counted = 0;
    std::chrono::steady_clock::time_point returned; // when RunDataReport returned
};

DWORD WINAPI RunClosedReport(void* context)
{
    auto& report = *static_cast<ClosedReport*>(context);
    report.counted = WholeReport(report.simFolder, report.stop);
    report.returned = std::chrono::steady_clock::now();
    return 0;
}

// Seconds from setting the stop, stopAfter milliseconds into the report, to the report's return; -1
// when the report ended first.
double CloseDuringReport(ClosedReport& report, DWORD stopAfter)
{
    UniqueThread worker(CreateThread(nullptr, 0, RunClosedReport, &report, 0, nullptr));
    if (!worker) {
        report.counted = -1;
        return -1;
    }
    if (WaitForSingleObject(worker.Get(), stopAfter) != WAIT_TIMEOUT)
        return -1;
    const auto stopped = std::chrono::steady_clock::now();
    report.stop = true;
    WaitForSingleObject(worker.Get(), INFINITE);
    return std::chrono::duration<double>(report.returned - stopped).count();
}

// The least any reader of the list must do: XmlLite over the file, each <Path> text collected, then
// lookAt for each path in the simulator folder. The number of paths, or -1 when the file did not read
// to its end.
int BareXmlLite(const std::wstring& listPath, const std::wstring& simFolder,
                const std::function<void(const std::wstring&)>& lookAt)
{
    wchar_t systemFolder[MAX_PATH] = {};
    GetSystemDirectoryW(systemFolder, MAX_PATH);
    UniqueLibrary xmlLite(LoadLibraryW((std::wstring(systemFolder) + L"\\xmllite.dll").c_str()));
    using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
    const auto createXmlReader = xmlLite ? reinterpret_cast<CreateXmlReaderFunction>(reinterpret_cast<void*>(
                                               GetProcAddress(xmlLite.Get(), "CreateXmlReader")))
                                         : nullptr;
    ComReference<IStream> stream;
    ComReference<IXmlReader> reader;
    if (!createXmlReader ||
        FAILED(SHCreateStreamOnFileEx(listPath.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL, FALSE,
                                      nullptr, stream.Receive())) ||
        FAILED(createXmlReader(kXmlReaderInterface, reinterpret_cast<void**>(reader.Receive()), nullptr)) ||
        FAILED(reader.Get()->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
        FAILED(reader.Get()->SetInput(stream.Get())))
        return -1;

    std::vector<std::wstring> paths;
    bool inPath = false;
    XmlNodeType nodeType = XmlNodeType_None;
    HRESULT result = S_OK;
    while ((result = reader.Get()->Read(&nodeType)) == S_OK) {
        const wchar_t* value = nullptr;
        UINT length = 0;
        if (nodeType == XmlNodeType_Element) {
            reader.Get()->GetLocalName(&value, &length);
            inPath = !reader.Get()->IsEmptyElement() && std::wstring_view(value, length) == L"Path";
            if (inPath)
                paths.emplace_back();
        } else if (nodeType == XmlNodeType_EndElement) {
            inPath = false;
        } else if (inPath && nodeType == XmlNodeType_Text) {
            reader.Get()->GetValue(&value, &length);
            paths.back().append(value, length);
        }
    }
    if (result != S_FALSE)
        return -1;
    for (const std::wstring& path : paths)
        lookAt(simFolder + L"\\" + path);
    return static_cast<int>(paths.size());
}

// The first page of the file: a module's DOS, PE and section headers lie in it.
void ReadHeaders(const std::wstring& path)
{
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    char headers[4096];
    DWORD read = 0;
    if (file)
        ReadFile(file.Get(), headers, sizeof headers, &read, nullptr);
}

// The plainest listing of a folder: its sub-folders counted, nothing entered.
int BareListing(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search)
        return -1;
    int folders = 0;
    do {
        folders += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wcscmp(found.cFileName, L".") != 0 &&
                   wcscmp(found.cFileName, L"..") != 0;
    } while (FindNextFileW(search.Get(), &found));
    return folders;
}

// A folder's names, upper-cased as the file system compares them.
std::unordered_set<std::wstring> ListedNames(const std::wstring& folder)
{
    std::unordered_set<std::wstring> names;
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search)
        return names;
    do {
        CharUpperW(found.cFileName);
        names.insert(found.cFileName);
    } while (FindNextFileW(search.Get(), &found));
    return names;
}

// The folders that the loader searches whatever the module: the simulator's, the 32-bit system folder,
// the Windows folder and PATH's.
std::vector<std::wstring> SearchedFolders(const std::wstring& simFolder)
{
    std::vector<std::wstring> folders{simFolder};
    wchar_t folder[MAX_PATH] = {};
    if (GetSystemWow64DirectoryW(folder, MAX_PATH) || GetSystemDirectoryW(folder, MAX_PATH))
        folders.push_back(folder);
    GetWindowsDirectoryW(folder, MAX_PATH);
    folders.push_back(folder);
    std::wstring path(32767, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find(L';', start), path.size());
        if (end > start)
            folders.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// The least a lookup of every import must do: the searched folders listed once, then for each module its
// folder listed, its file read, and a hash lookup a name in each listing. The number of names looked up.
int BareLookups(const std::wstring& listPath, const std::wstring& simFolder, size_t importsPerModule)
{
    std::vector<std::unordered_set<std::wstring>> searched;
    for (const std::wstring& folder : SearchedFolders(simFolder))
        searched.push_back(ListedNames(folder));
    size_t names = 0;
    size_t found = 0;
    std::vector<char> bytes(1 << 20);
    const int paths = BareXmlLite(listPath, simFolder, [&](const std::wstring& path) {
        const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
        const std::unordered_set<std::wstring> own = ListedNames(folder);
        UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD read = 0;
        if (file)
            ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        const std::wstring digits = folder.substr(folder.find_last_of(L'\\') + 1);
        const std::string number(digits.begin(), digits.end()); // six ASCII digits
        for (const std::string& dll : UniqueDllNames("u" + number + "_", importsPerModule)) {
            std::wstring name(dll.begin(), dll.end());
            CharUpperW(name.data());
            found += own.count(name);
            for (const auto& listing : searched)
                found += listing.count(name);
            ++names;
        }
    });
    return paths < 0 || found > 0 ? -1 : static_cast<int>(names);
}

// One side as its name asks; what it counted.
int RunSide(const std::wstring& side, const std::wstring& folder, const std::wstring& listPath,
            size_t importsPerModule)
{
    const std::atomic<bool> stop{false};
    if (side == L"report")
        return WholeReport(folder, stop);
    if (side == L"lookups")
        return BareLookups(listPath, folder, importsPerModule);
    if (side == L"listing")
        return BareListing(folder);
    if (side == L"headers")
        return BareXmlLite(listPath, folder, ReadHeaders);
    return BareXmlLite(listPath, folder, [](const std::wstring& path) { GetFileAttributesW(path.c_str()); });
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring side = argc > 2 ? argv[1] : L"";
    if (side != L"report" && side != L"floor" && side != L"headers" && side != L"listing" &&
        !((side == L"close" || side == L"lookups") && argc > 3)) {
        std::fprintf(stderr, "usage: report_growth.exe report|floor|headers SIMFOLDER, listing FOLDER, lookups "
                             "SIMFOLDER IMPORTS, or close SIMFOLDER MILLISECONDS\n");
        return 2;
    }
    const std::wstring folder = argv[2]; // the simulator's, or the one to list
    const std::wstring listPath = LoaderListFolderPath(SimPlatformFSX) + L"\\dll.xml";
    if (side == L"report" || side == L"close")
        EnterEmptyWorkingFolder();
    int counted = 0;
    double closeSeconds = -1;
    const double seconds = bench::Seconds([&] {
        if (side == L"close") {
            ClosedReport report;
            report.simFolder = folder;
            closeSeconds = CloseDuringReport(report, static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
            counted = report.counted;
        } else {
            counted = RunSide(side, folder, listPath, argc > 3 ? std::wcstoul(argv[3], nullptr, 10) : 0);
        }
    });
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    std::printf("%.6f %llu %d", seconds, static_cast<unsigned long long>(memory.PeakWorkingSetSize), counted);
    if (side == L"close") {
        std::printf(" %.6f\n", closeSeconds);
        return 0; // a stopped report is not written, and that is what closing asks for
    }
    std::printf("\n");
    return counted < 0 ? 1 : 0;
}
