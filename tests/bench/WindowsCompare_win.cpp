// Tarvik's Win32 parts against bare programs doing the same work, under Wine:
//   tarvik_bench.exe TREE [folders | start-up | loader-list | growth | hostile]
// TREE is a folder of many files and folders, laid beforehand; a part's name runs that part alone.
// Start-up is measured from this process: Tarvik.exe and the minimal dialogs beside this program are
// started, their first visible dialog is waited for, their peak working set read, and they are ended.
// Growth runs each side in report_growth.exe beside this program, one process a run, so that every
// peak working set is that run's own; BENCH_GROWTH_DIVISOR=N in the environment divides its list
// lengths by N, for a quick look. Hostile runs the whole report the same way on inputs made to hurt it
// (HostileInputs_win.cpp).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/SimPlatform.h"
#include "probes/FileHelpers.h"
#include "probes/FolderCounter.h"
#include "probes/LoaderListFiles.h"
#include "probes/Win32DirectorySearch.h"
#include "report/LoaderListCapture.h"
#include "report/LoaderListText.h"
#include "report/ReportComposer.h"
#include "report/ReportEncoding.h"
#include "tests/bench/BenchCompare.h"
#include "tests/bench/ChildRun_win.h"
#include "tests/bench/HostileInputs_win.h"
#include "tests/bench/SampleLoaderList.h"
#include "ui/TarvikDlg.h"

namespace {
#ifdef _WIN64
const char* const kBuild = "win64";
#else
const char* const kBuild = "win32";
#endif

// The plainest full walk: files counted, folders entered, links counted but not entered.
void BareWalk(const std::wstring& folder, uint64_t& files, uint64_t& folders)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ++files;
        } else if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) {
            ++folders;
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                BareWalk(folder + L"\\" + found.cFileName, files, folders);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\'));
}

struct Launch {
    double seconds = 0;
    double peakWorkingSet = 0;
};

// From CreateProcess to the program's first visible dialog, and its peak working set by then.
Launch StartToDialog(const std::wstring& program)
{
    Launch launch;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"";
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start %ls (error %lu)\n", program.c_str(), GetLastError());
        return launch;
    }
    bool found = false;
    for (int polls = 0; polls < 6000 && !found; ++polls) {
        found = bench::VisibleDialogOf(process.dwProcessId) != nullptr;
        if (!found)
            Sleep(5);
    }
    launch.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PROCESS_MEMORY_COUNTERS memory{};
    if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
        launch.peakWorkingSet = static_cast<double>(memory.PeakWorkingSetSize);
    if (!found)
        std::fprintf(stderr, "%ls showed no dialog\n", program.c_str());
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return launch;
}

// The text as the dll.xml where FSX keeps its loader list.
void LayLoaderList(const std::string& text)
{
    std::wstring folder = GetAppDataFolder();
    for (const wchar_t* part : {L"\\Microsoft", L"\\FSX"}) {
        folder += part;
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    HANDLE file = CreateFileW((folder + L"\\dll.xml").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Where the report file would take the bytes: only their number is kept, so the figure is the
// capture's own.
class CountingSink : public ReportSink {
public:
    size_t bytes = 0;
    bool Write(const std::wstring& block) override
    {
        bytes += EncodeReportText(block).size();
        return true;
    }
    bool WriteEncoded(std::string_view block) override
    {
        bytes += block.size();
        return true;
    }
};

size_t ReadWhole(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    std::vector<char> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return read;
}

// Reading's floor: the file through one reused block, as the capture reads it.
size_t ReadInBlocks(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<char> block(64 * 1024);
    size_t total = 0;
    DWORD read = 0;
    while (ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &read, nullptr) && read > 0)
        total += read;
    CloseHandle(file);
    return total;
}

void TitleFolderLines(const std::wstring& tree)
{
    uint64_t oursFiles = 0;
    uint64_t oursFolders = 0;
    uint64_t bareFiles = 0;
    uint64_t bareFolders = 0;
    bench::Compare("count title folder vs FindFirstFileExW walk", kBuild, "s", "<= 1.05x (throughput >= 0.95x)", 7,
                   {"CountFolderTree + Win32DirectorySearch",
                    [&] {
                        return bench::Seconds([&] {
                            Win32DirectorySearch search;
                            oursFolders = 0;
                            oursFiles = CountFolderTree(search, LongPathForm(tree), oursFolders);
                        });
                    }},
                   {"recursive FindFirstFileExW (basic, large fetch)", [&] {
                        return bench::Seconds([&] {
                            bareFiles = bareFolders = 0;
                            BareWalk(tree, bareFiles, bareFolders);
                        });
                    }});
    std::printf("%-61s   counted %llu files, %llu folders; bare walk %llu files, %llu folders\n", "",
                static_cast<unsigned long long>(oursFiles), static_cast<unsigned long long>(oursFolders),
                static_cast<unsigned long long>(bareFiles), static_cast<unsigned long long>(bareFolders));

    // The whole report, as "Start" writes it, with the title folder as its one folder: FSX, so
    // the loader list and the support checks run as well.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring work = std::wstring(temp) + L"tarvik-bench-report";
    CreateDirectoryW(work.c_str(), nullptr);
    SetCurrentDirectoryW(work.c_str());
    const size_t lastBackslash = tree.find_last_of(L'\\');
    CTarvikDlg dialog;
    dialog.m_nPlatform = SimPlatformFSX;
    dialog.m_strSimName = L"Microsoft Flight Simulator X";
    dialog.m_strSimPath = tree.substr(0, lastBackslash);
    dialog.m_nTitle = 7;
    dialog.m_vecFolders = {tree.substr(lastBackslash + 1)};
    dialog.m_nFolderCount = 1;
    bench::Compare("whole report (Start) vs FindFirstFileExW walk", kBuild, "s", "<= 1.10x", 5,
                   {"CTarvikDlg::WriteDataReport, title folder as its folder",
                    [&] {
                        DeleteFileW((work + L"\\DataReport.txt").c_str());
                        return bench::Seconds([&] {
                            if (!dialog.WriteDataReport())
                                std::fprintf(stderr, "the report was not written\n");
                        });
                    }},
                   {"recursive FindFirstFileExW (basic, large fetch)", [&] {
                        return bench::Seconds([&] {
                            bareFiles = bareFolders = 0;
                            BareWalk(tree, bareFiles, bareFolders);
                        });
                    }});
}

void StartUpLines()
{
    const std::wstring folder = ProgramFolder();
    const std::wstring tarvik = folder + L"\\Tarvik.exe";
    // The last baseline is Tarvik's own platform dialog and resources in a program that does nothing
    // else: what it leaves is the cost of the program around the dialog.
    const std::pair<std::wstring, const char*> baselines[] = {
        {folder + L"\\MinimalDialog.exe", "minimal dialog"},
        {folder + L"\\MinimalDialogManifest.exe", "minimal dialog + our manifest"},
        {folder + L"\\BarePlatformDialog.exe", "our dialog and resources, bare"},
    };
    for (const auto& [baseline, name] : baselines) {
        bench::Compare(std::string("start to platform dialog vs ") + name, kBuild, "s", "<= 1.10x", 5,
                       {"Tarvik.exe", [&] { return StartToDialog(tarvik).seconds; }},
                       {name, [&] { return StartToDialog(baseline).seconds; }});
    }
    for (const auto& [baseline, name] : baselines) {
        bench::Compare(std::string("peak working set vs ") + name, kBuild, "MiB", "<= 1.10x (with manifest)", 3,
                       {"Tarvik.exe", [&] { return StartToDialog(tarvik).peakWorkingSet; }},
                       {name, [&] { return StartToDialog(baseline).peakWorkingSet; }});
    }
}

void CaptureLines()
{
    for (size_t megabytes : {5, 50}) {
        LayLoaderList(bench::SampleLoaderList(megabytes << 20));
        const std::wstring path = LoaderListFolderPath(SimPlatformFSX) + L"\\dll.xml";
        volatile size_t sink = 0;
        const bench::Side capture{"WriteLoaderList into a sink that keeps no bytes", [&] {
                                      return bench::Seconds([&] {
                                          CountingSink counted;
                                          WriteLoaderList(SimPlatformFSX, nullptr, L"\n\n", counted);
                                          sink = counted.bytes;
                                      });
                                  }};
        const std::string what = "capture dll.xml " + std::to_string(megabytes) + " MB vs ReadFile";
        const int runs = megabytes > 5 ? 3 : 5;
        bench::Compare(what, kBuild, "s", "<= 2x", runs, capture,
                       {"ReadFile into a new buffer", [&] { return bench::Seconds([&] { sink = ReadWhole(path); }); }});
        bench::Compare(what + " (64 KiB)", kBuild, "s", "<= 2x", runs, capture,
                       {"ReadFile into one reused 64 KiB block",
                        [&] { return bench::Seconds([&] { sink = ReadInBlocks(path); }); }});
    }
}

// What one run of report_growth.exe printed.
struct GrowthRun {
    double seconds = 0;
    double peakWorkingSet = 0;
    long long counted = -1; // the report's problems or the floor's paths; -1 when the run failed
};

// Runs report_growth.exe with the arguments and reads its line through a pipe.
GrowthRun RunGrowthSide(const std::wstring& arguments)
{
    GrowthRun run;
    const bench::ChildRun child =
        bench::RunChild(ProgramFolder() + L"\\report_growth.exe", arguments, bench::ChildTimeoutMilliseconds());
    if (!child.started)
        return run;
    if (std::sscanf(child.output.c_str(), "%lf %lf %lld", &run.seconds, &run.peakWorkingSet, &run.counted) != 3)
        std::fprintf(stderr, "report_growth.exe %ls printed \"%s\" and ended with %s\n", arguments.c_str(),
                     child.output.c_str(), bench::ExitText(child).c_str());
    return run;
}

std::vector<double> PerEntry(const std::vector<GrowthRun>& runs, size_t entries)
{
    std::vector<double> figures;
    for (const GrowthRun& run : runs)
        figures.push_back(run.seconds / static_cast<double>(entries));
    return figures;
}

std::vector<double> Peaks(const std::vector<GrowthRun>& runs)
{
    std::vector<double> figures;
    for (const GrowthRun& run : runs)
        figures.push_back(run.peakWorkingSet);
    return figures;
}

// The whole report, as "Start" writes it, on FSX with a dll.xml that names more and more modules that
// are not there, each size against the least any reader of the list must do.
void GrowthLines(const std::wstring& tree)
{
    const std::wstring simFolder = tree.substr(0, tree.find_last_of(L'\\'));
    size_t divisor = 1;
    if (const wchar_t* divisorText = _wgetenv(L"BENCH_GROWTH_DIVISOR"))
        divisor = std::max<size_t>(1, std::wcstoul(divisorText, nullptr, 10));
    struct Size {
        size_t entries;
        int runs;
        std::string megabytes; // the list's size, "50.0 MB"
        std::vector<GrowthRun> report;
        std::vector<GrowthRun> floor;
    };
    const size_t fiftyMegabyteEntries = (size_t{50} << 20) / bench::MissingModuleEntry(0).size();
    std::vector<Size> sizes;
    for (const auto& [entries, runs] :
         {std::pair<size_t, int>{1000, 3}, {16000, 3}, {64000, 1}, {fiftyMegabyteEntries, 1}})
        sizes.push_back({std::max<size_t>(1, entries / divisor), runs, {}, {}, {}});

    for (Size& size : sizes) {
        const std::string text = bench::MissingModulesLoaderList(size.entries);
        LayLoaderList(text);
        char megabytes[32];
        std::snprintf(megabytes, sizeof megabytes, "%.1f MB", static_cast<double>(text.size()) / (1 << 20));
        size.megabytes = megabytes;
        const bool largest = &size == &sizes.back();
        const std::string label = "report, dll.xml of " + (largest ? size.megabytes + ", " : std::string()) +
                                  bench::WithThousands(size.entries) + " entries vs floor";
        const bench::Side report{"RunDataReport in report_growth.exe, FSX", [&] {
                                     size.report.push_back(RunGrowthSide(L"report \"" + simFolder + L"\""));
                                     return size.report.back().seconds;
                                 }};
        const bench::Side floor{"XmlLite over the file + GetFileAttributesW", [&] {
                                    size.floor.push_back(RunGrowthSide(L"floor \"" + simFolder + L"\""));
                                    return size.floor.back().seconds;
                                }};
        RunGrowthSide(L"floor \"" + simFolder + L"\""); // brings the list into the file cache for both sides
        const bench::Figures seconds = bench::RunAlternately(size.runs, report, floor);
        bench::PrintFigures(label, kBuild, "s", largest ? "<= 2x" : "", seconds.ours, seconds.baseline);
        bench::PrintSides(report, floor, size.runs);
        bench::PrintFigures("  time per entry", kBuild, "us", "", PerEntry(size.report, size.entries),
                            PerEntry(size.floor, size.entries));
        bench::PrintFigures("  peak working set", kBuild, "MiB", "", Peaks(size.report), Peaks(size.floor));
        // What each side saw: a list that does not read to its end would make both figures meaningless.
        const long long paths = size.floor.back().counted;
        const long long problems = size.report.back().counted;
        bench::PrintNote("laid " + bench::WithThousands(size.entries) + " entries; the floor " +
                         (paths < 0 ? std::string("did not read the list")
                                    : "read " + bench::WithThousands(static_cast<size_t>(paths)) + " paths") +
                         "; the report " +
                         (problems < 0 ? std::string("was not written")
                                       : "found " + bench::WithThousands(static_cast<size_t>(problems)) + " problems"));
    }

    const Size& smallest = sizes.front();
    const Size& longest = sizes[2];
    const Size& largest = sizes.back();
    bench::PrintFigures("report per entry, " + bench::WithThousands(longest.entries) + " vs " +
                            bench::WithThousands(smallest.entries) + " entries",
                        kBuild, "us", "<= 1.3x", PerEntry(longest.report, longest.entries),
                        PerEntry(smallest.report, smallest.entries));
    bench::PrintFigures("report peak working set, " + largest.megabytes + " vs " +
                            bench::WithThousands(smallest.entries) + " entries",
                        kBuild, "MiB", "<= 1.5x", Peaks(largest.report), Peaks(smallest.report));
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring part = argc > 2 ? argv[2] : L"";
    if (part != L"hostile")
        bench::PrintHeader(); // the hostile lines print a header of their own
    if (argc > 1 && (part.empty() || part == L"folders"))
        TitleFolderLines(argv[1]);
    if (part.empty() || part == L"start-up")
        StartUpLines();
    if (part.empty() || part == L"loader-list")
        CaptureLines();
    if (argc > 1 && (part.empty() || part == L"growth"))
        GrowthLines(argv[1]);
    if (argc > 1 && (part.empty() || part == L"hostile"))
        HostileLines(argv[1], kBuild);
    return 0;
}
