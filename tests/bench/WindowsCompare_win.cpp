// Tarvik's Win32 parts against bare programs doing the same work, under Wine:
//   tarvik_bench.exe TREE [folders | start-up | loader-list | growth | hostile | imports | damaged-list]
// TREE is a folder of many files and folders, laid beforehand; a part's name runs that part alone.
// Start-up is measured from this process: Tarvik.exe and the minimal dialogs beside this program are
// started, their first visible dialog is waited for, their peak working set read, and they are ended.
// Growth runs each side in report_growth.exe beside this program, one process a run, so that every
// peak working set is that run's own: the report on a growing dll.xml of missing modules, on a growing
// crash history of the simulator, and on a growing dll.xml of existing modules with imports.
// BENCH_GROWTH_DIVISOR=N in the environment divides its counts by N, for a quick look. Hostile runs the
// whole report the same way on inputs made to hurt it (HostileInputs_win.cpp).
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/SimPlatform.h"
#include "probes/FileHelpers.h"
#include "probes/FolderCounter.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "probes/Win32DirectorySearch.h"
#include "report/LoaderListCapture.h"
#include "report/LoaderListText.h"
#include "report/ReportComposer.h"
#include "report/ReportEncoding.h"
#include "repairs/FileSwap_win.h"
#include "repairs/LoaderListRepair_win.h"
#include "tests/ImportingModule.h"
#include "tests/bench/BenchCompare.h"
#include "tests/bench/ChildRun_win.h"
#include "tests/bench/HostileInputs_win.h"
#include "tests/bench/SampleLoaderList.h"
#include "tests/windows/WineFixture.h"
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
        bytes += EncodeReportText(block, ReportEncoding::Utf8).size();
        return true;
    }
    ReportEncoding Encoding() const override { return ReportEncoding::Utf8; }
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
    long long counted = -1; // the report's problems, or the paths or folders a floor looked at; -1 when it failed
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

std::vector<double> PerItem(const std::vector<GrowthRun>& runs, size_t items)
{
    std::vector<double> figures;
    for (const GrowthRun& run : runs)
        figures.push_back(run.seconds / static_cast<double>(items));
    return figures;
}

std::vector<double> Peaks(const std::vector<GrowthRun>& runs)
{
    std::vector<double> figures;
    for (const GrowthRun& run : runs)
        figures.push_back(run.peakWorkingSet);
    return figures;
}

// One size of a growth line: the whole report and its floor on the same input.
struct GrowthSize {
    size_t count; // what the time is divided by: the list's entries, the folders listed or the modules
    int runs;
    std::vector<GrowthRun> report;
    std::vector<GrowthRun> floor;
};

// The sizes with BENCH_GROWTH_DIVISOR from the environment dividing each count.
std::vector<GrowthSize> GrowthSizes(std::initializer_list<std::pair<size_t, int>> countsAndRuns)
{
    size_t divisor = 1;
    if (const wchar_t* divisorText = _wgetenv(L"BENCH_GROWTH_DIVISOR"))
        divisor = std::max<size_t>(1, std::wcstoul(divisorText, nullptr, 10));
    std::vector<GrowthSize> sizes;
    for (const auto& [count, runs] : countsAndRuns)
        sizes.push_back({std::max<size_t>(1, count / divisor), runs, {}, {}});
    return sizes;
}

// The whole report, as "Start" writes it, on FSX in simFolder, and the floor (report_growth.exe with
// floorArguments) run alternately on what is laid, each run in a process of its own: the time of both,
// their time per `item` and their peak working sets.
// Where the two sides need inputs of their own, layForReport and layForFloor lay each before its run.
void MeasureGrowth(GrowthSize& size, const std::string& label, const char* goal, const std::wstring& simFolder,
                   const char* floorName, const std::wstring& floorArguments, const char* item,
                   const std::function<void()>& layForReport = {}, const std::function<void()>& layForFloor = {})
{
    const bench::Side report{"RunDataReport in report_growth.exe, FSX", [&] {
                                 if (layForReport)
                                     layForReport();
                                 size.report.push_back(RunGrowthSide(L"report \"" + simFolder + L"\""));
                                 return size.report.back().seconds;
                             }};
    const bench::Side floor{floorName, [&] {
                                if (layForFloor)
                                    layForFloor();
                                size.floor.push_back(RunGrowthSide(floorArguments));
                                return size.floor.back().seconds;
                            }};
    if (layForFloor)
        layForFloor();
    RunGrowthSide(floorArguments); // brings the input into the file cache for both sides
    const bench::Figures seconds = bench::RunAlternately(size.runs, report, floor);
    bench::PrintFigures(label, kBuild, "s", goal, seconds.ours, seconds.baseline);
    bench::PrintSides(report, floor, size.runs);
    bench::PrintFigures(std::string("  time per ") + item, kBuild, "us", "", PerItem(size.report, size.count),
                        PerItem(size.floor, size.count));
    bench::PrintFigures("  peak working set", kBuild, "MiB", "", Peaks(size.report), Peaks(size.floor));
}

// What was laid and what each side of the last run saw, "...; the floor read 1,000 paths; the report found
// 3 problems": an input that was not read to its end would make both figures meaningless.
void PrintWhatEachSaw(const std::string& laid, const GrowthSize& size, const std::string& floorVerb,
                      const std::string& floorNoun, const std::string& floorFailed)
{
    const long long seen = size.floor.back().counted;
    const long long problems = size.report.back().counted;
    bench::PrintNote(
        laid + "; the floor " +
        (seen < 0 ? floorFailed : floorVerb + " " + bench::WithThousands(static_cast<size_t>(seen)) + " " + floorNoun) +
        "; the report " +
        (problems < 0 ? std::string("was not written")
                      : "found " + bench::WithThousands(static_cast<size_t>(problems)) + " problems"));
}

// The report's time per item at the longer size beside the shorter's, and its peak working set at the
// larger beside the smaller: a cost that grows faster than its input shows as a ratio above one.
void PrintGrowthRatios(const std::string& perItem, const GrowthSize& longer, const GrowthSize& shorter,
                       const std::string& peak, const GrowthSize& larger, const GrowthSize& smaller)
{
    bench::PrintFigures(perItem, kBuild, "us", "<= 1.3x", PerItem(longer.report, longer.count),
                        PerItem(shorter.report, shorter.count));
    bench::PrintFigures(peak, kBuild, "MiB", "<= 1.5x", Peaks(larger.report), Peaks(smaller.report));
}

// The report's time for each item past what the smaller size held: a run at the larger size less the
// smaller's median, over the items added. Unlike the time per item, it leaves out what the report costs
// whatever its input, so that a ratio of two near one is growth in step with the input.
std::vector<double> PerAddedItem(const GrowthSize& larger, const GrowthSize& smaller)
{
    std::vector<double> smallerSeconds;
    for (const GrowthRun& run : smaller.report)
        smallerSeconds.push_back(run.seconds);
    const double base = bench::Median(smallerSeconds);
    std::vector<double> figures;
    for (const GrowthRun& run : larger.report)
        figures.push_back((run.seconds - base) / static_cast<double>(larger.count - smaller.count));
    return figures;
}

std::string Quoted(const std::string& unixPath)
{
    return "'" + unixPath + "'";
}

// Runs tests/bench/lay-growth-inputs.sh with the arguments on the Linux side, where folders are made
// in a crowded folder at once rather than ever more slowly; its status passes through a file beside
// statusBeside. The seconds it took.
bool LayFromLinux(const std::string& arguments, const std::wstring& statusBeside, double& seconds)
{
    bool laid = false;
    seconds = bench::Seconds([&] {
        laid =
            testfix::RunLinuxScript("bash " + Quoted(TARVIK_BENCH_SOURCE_DIR "/lay-growth-inputs.sh") + " " + arguments,
                                    statusBeside, testfix::UnixPathOf(statusBeside), bench::ChildTimeoutMilliseconds());
    });
    if (!laid)
        std::fprintf(stderr, "lay-growth-inputs.sh %s failed or did not end in time\n", arguments.c_str());
    return laid;
}

std::string SecondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// FSX's dll.xml naming more and more modules that are not there, against the least any reader of the
// list must do.
void LoaderListGrowthLines(const std::wstring& simFolder)
{
    const size_t fiftyMegabyteEntries = (size_t{50} << 20) / bench::MissingModuleEntry(0).size();
    std::vector<GrowthSize> sizes = GrowthSizes({{1000, 3}, {16000, 3}, {64000, 1}, {fiftyMegabyteEntries, 1}});
    std::string largestMegabytes; // "50.0 MB"
    for (GrowthSize& size : sizes) {
        const std::string text = bench::MissingModulesLoaderList(size.count);
        LayLoaderList(text);
        char megabytes[32];
        std::snprintf(megabytes, sizeof megabytes, "%.1f MB", static_cast<double>(text.size()) / (1 << 20));
        const bool largest = &size == &sizes.back();
        if (largest)
            largestMegabytes = megabytes;
        MeasureGrowth(size,
                      "report, dll.xml of " + (largest ? std::string(megabytes) + ", " : std::string()) +
                          bench::WithThousands(size.count) + " entries vs floor",
                      largest ? "<= 2x" : "", simFolder, "XmlLite over the file + GetFileAttributesW",
                      L"floor \"" + simFolder + L"\"", "entry");
        PrintWhatEachSaw("laid " + bench::WithThousands(size.count) + " entries", size, "read", "paths",
                         "did not read the list");
    }
    const GrowthSize& smallest = sizes.front();
    const GrowthSize& longest = sizes[2];
    PrintGrowthRatios("report per entry, " + bench::WithThousands(longest.count) + " vs " +
                          bench::WithThousands(smallest.count) + " entries",
                      longest, smallest,
                      "report peak working set, " + largestMegabytes + " vs " + bench::WithThousands(smallest.count) +
                          " entries",
                      sizes.back(), smallest);
}

// The same lists with their last entry left open, so that the strict reading fails at the end and the lenient
// reading recovers and judges every entry, against the report on the list whole.
void DamagedListGrowthLines(const std::wstring& simFolder)
{
    std::vector<GrowthSize> sizes = GrowthSizes({{1000, 3}, {16000, 3}, {64000, 1}});
    for (GrowthSize& size : sizes) {
        const std::string whole = bench::MissingModulesLoaderList(size.count);
        std::string damaged = whole;
        damaged.erase(damaged.rfind("</Launch.Addon>"), std::strlen("</Launch.Addon>"));
        MeasureGrowth(
            size, "report, damaged dll.xml of " + bench::WithThousands(size.count) + " entries vs whole", "", simFolder,
            "RunDataReport on the same list whole", L"report \"" + simFolder + L"\"", "entry",
            [&] { LayLoaderList(damaged); }, [&] { LayLoaderList(whole); });
        PrintWhatEachSaw("laid " + bench::WithThousands(size.count) + " entries, the last left open", size,
                         "(the whole list's report) found", "problems", "was not written");
    }
    PrintGrowthRatios("damaged report per entry, " + bench::WithThousands(sizes.back().count) + " vs " +
                          bench::WithThousands(sizes.front().count) + " entries",
                      sizes.back(), sizes.front(),
                      "damaged report peak working set, " + bench::WithThousands(sizes.back().count) + " vs " +
                          bench::WithThousands(sizes.front().count) + " entries",
                      sizes.back(), sizes.front());
}

// Writes bytes to a new file, flushed to the disk, as a repair writes its copy and its new file.
void WriteFlushed(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
}

// The repair of a damaged dll.xml as the list grows (its last entry left open), against the bare file work
// any safe rewrite does: read it, write and flush a copy and a new file of the same size, move the new
// file over it in one step and read it back. What lies between is the decoding, the lenient reading, the
// rewrite and the strict reading of the new file.
void RepairLines(const std::wstring& simFolder)
{
    const std::wstring folder = simFolder + L"\\repair";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\dll.xml";
    const std::wstring stamp = L"20000101-000000";
    const std::wstring copy = BackupName(path, stamp);
    std::vector<double> perEntry;
    for (const auto& [count, runs] : {std::pair<size_t, int>{1000, 5}, {16000, 3}, {64000, 3}}) {
        std::string damaged = bench::MissingModulesLoaderList(count);
        damaged.erase(damaged.rfind("</Launch.Addon>"), std::strlen("</Launch.Addon>"));
        const auto lay = [&] {
            DeleteFileW(copy.c_str());
            DeleteFileW(path.c_str());
            WriteFlushed(path, damaged);
        };
        bool repaired = true;
        const bench::Side ours{"RepairLoaderList", [&] {
                                   lay();
                                   return bench::Seconds([&] {
                                       repaired = RepairLoaderList({RepairKind::LoaderList, path, L"", 0, count},
                                                                   stamp)
                                                      .done &&
                                                  repaired;
                                   });
                               }};
        const bench::Side bare{"ReadFile, two flushed new files, two MoveFileExW, ReadFile", [&] {
                                   lay();
                                   return bench::Seconds([&] {
                                       const std::wstring temporary = path + L".tmp";
                                       ReadWhole(path);
                                       // The copy is whole before it has its name.
                                       WriteFlushed(temporary, damaged);
                                       MoveFileExW(temporary.c_str(), copy.c_str(), MOVEFILE_WRITE_THROUGH);
                                       WriteFlushed(temporary, damaged);
                                       MoveFileExW(temporary.c_str(), path.c_str(),
                                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
                                       ReadWhole(path);
                                   });
                               }};
        ours.run(); // warms caches for both sides alike
        const bench::Figures figures = bench::RunAlternately(runs, ours, bare);
        bench::PrintFigures("repair damaged dll.xml of " + bench::WithThousands(count) + " entries", kBuild, "s", "",
                            figures.ours, figures.baseline);
        bench::PrintSides(ours, bare, runs);
        bench::PrintNote(std::string("laid ") + bench::WithThousands(damaged.size()) + " bytes; " +
                         (repaired ? "every run repaired it" : "a run did NOT repair it"));
        perEntry.push_back(bench::Median(figures.ours) / static_cast<double>(count));
    }
    char growth[128];
    std::snprintf(growth, sizeof growth, "repair time per entry, 64,000 vs 1,000 entries: %.2fx",
                  perEntry.back() / perEntry.front());
    bench::PrintNote(growth);
    DeleteFileW(copy.c_str());
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

// The simulator's crash history growing: fsx.exe's report folders in the machine's ReportArchive and as
// many of other programs' beside them, laid from Linux, the report reading the newest 64 of fsx.exe's;
// against a bare listing of the folder. The folders are taken away afterwards, so that no later line
// lists them.
void CrashFolderLines(const std::wstring& simFolder)
{
    wchar_t programData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, programData))) {
        bench::PrintNote("crash folders: the machine's application data folder is not known");
        return;
    }
    const std::wstring archive = std::wstring(programData) + L"\\Microsoft\\Windows\\WER\\ReportArchive";
    if (testfix::PathExists(archive)) {
        bench::PrintNote("crash folders: " + testfix::Narrow(archive) +
                         " holds reports already; these lines need it to themselves");
        return;
    }
    testfix::MakeFolders(archive);
    // What each folder gets a copy of as its Report.wer: a crash an hour ago in an add-on module, of the
    // simulator (one in its Modules folder, which the report names as a problem) or of another program.
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const uint64_t anHourAgo =
        ((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) - 3600ull * 10'000'000ull;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring ownReport = std::wstring(temp) + L"tarvik-bench-fsx.wer";
    const std::wstring otherReport = std::wstring(temp) + L"tarvik-bench-other.wer";
    testfix::WriteBytes(ownReport,
                        testfix::WerFileBytes(testfix::WerCrashLines(L"fsx.exe", anHourAgo, L"BenchGauge.dll",
                                                                     simFolder + L"\\Modules\\BenchGauge.dll")));
    testfix::WriteBytes(otherReport,
                        testfix::WerFileBytes(testfix::WerCrashLines(L"Prepar3D.exe", anHourAgo, L"BenchGauge.dll",
                                                                     L"D:\\Sims\\P3D\\BenchGauge.dll")));
    const std::string unixArchive = Quoted(testfix::UnixPathOf(archive));
    LayLoaderList(bench::MissingModulesLoaderList(0));

    std::vector<GrowthSize> sizes = GrowthSizes({{1000, 3}, {16000, 3}, {64000, 3}});
    for (GrowthSize& size : sizes)
        size.count *= 2; // every folder listed: the simulator's and as many of others'
    size_t laid = 0;     // of the simulator's, and so of others'
    for (GrowthSize& size : sizes) {
        const size_t own = size.count / 2;
        const std::string numbers = " " + std::to_string(laid + 1) + " " + std::to_string(own) + " ";
        double ownSeconds = 0;
        double otherSeconds = 0;
        if (!LayFromLinux("report-folders " + unixArchive + numbers + Quoted(testfix::UnixPathOf(ownReport)) +
                              " AppCrash_fsx.exe",
                          archive, ownSeconds) ||
            !LayFromLinux("report-folders " + unixArchive + numbers + Quoted(testfix::UnixPathOf(otherReport)) +
                              " AppCrash_Prepar3D.exe AppCrash_fsxtool.exe AppHang_explorer.exe",
                          archive, otherSeconds))
            break;
        const size_t added = own - laid;
        laid = own;
        MeasureGrowth(size,
                      "report, " + bench::WithThousands(own) + " + " + bench::WithThousands(own) +
                          " crash folders vs listing",
                      "", simFolder, "FindFirstFileExW over ReportArchive (basic, large fetch)",
                      L"listing \"" + archive + L"\"", "folder");
        PrintWhatEachSaw(bench::WithThousands(own) + " report folders of fsx.exe (" + bench::WithThousands(added) +
                             " more laid from Linux in " + SecondsText(ownSeconds) + ") and as many of others' (" +
                             SecondsText(otherSeconds) + ")",
                         size, "listed", "folders", "could not list the folder");
    }
    testfix::RunLinuxScript("rm -rf " + unixArchive, archive, testfix::UnixPathOf(archive),
                            bench::ChildTimeoutMilliseconds());
    DeleteFileW(ownReport.c_str());
    DeleteFileW(otherReport.c_str());
    if (laid != sizes.back().count / 2 || sizes[0].count >= sizes[1].count)
        return;
    const std::string counts[] = {bench::WithThousands(sizes[0].count / 2), bench::WithThousands(sizes[1].count / 2),
                                  bench::WithThousands(laid)};
    bench::PrintFigures("report per added crash folder, " + counts[2] + " vs " + counts[1] + " of each", kBuild, "us",
                        "<= 1.3x", PerAddedItem(sizes[2], sizes[1]), PerAddedItem(sizes[1], sizes[0]));
    bench::PrintNote("ours: from " + counts[1] + " to " + counts[2] + " of each, baseline: from " + counts[0] + " to " +
                     counts[1] + "; the time a folder added, free of what the report costs whatever its input");
    bench::PrintFigures("report peak working set, " + counts[2] + " vs " + counts[0] + " of each", kBuild, "MiB",
                        "<= 1.5x", Peaks(sizes[2].report), Peaks(sizes[0].report));
    // Under Wine a directory search holds every name of the folder while it is open, so the bare listing's
    // peak grows with the folder as well: that much of the report's growth is Wine's, not the report's.
    char floorPeaks[96];
    std::snprintf(floorPeaks, sizeof floorPeaks, "the bare listing's peak, the same sizes: %.1f vs %.1f MiB",
                  bench::Median(Peaks(sizes[2].floor)) / (1 << 20), bench::Median(Peaks(sizes[0].floor)) / (1 << 20));
    bench::PrintNote(floorPeaks);
}

// Existing 32-bit modules in a dll.xml, each in a folder of its own and importing a DLL found nowhere,
// so that the report looks for every import of every module where the loader would; against reading
// each module's headers. The modules stay for the next run, beside the title folder.
void ImportModuleLines(const std::wstring& simFolder)
{
    const std::wstring sample = testfix::PeTestModule(L"ImportClient32.dll");
    const std::wstring folder = simFolder + L"\\import-modules";
    std::vector<GrowthSize> sizes = GrowthSizes({{1000, 3}, {16000, 3}});
    testfix::MakeFolders(folder);
    double laySeconds = 0;
    if (!testfix::PathExists(sample) ||
        !LayFromLinux("modules " + Quoted(testfix::UnixPathOf(folder)) + " " + std::to_string(sizes.back().count) +
                          " " + Quoted(testfix::UnixPathOf(sample)) + " ImportClient.dll",
                      folder, laySeconds)) {
        bench::PrintNote("modules with imports: " + testfix::Narrow(sample) + " could not be laid");
        return;
    }
    for (GrowthSize& size : sizes) {
        LayLoaderList(bench::ExistingModulesLoaderList(size.count, "import-modules", "ImportClient.dll"));
        MeasureGrowth(size, "report, dll.xml of " + bench::WithThousands(size.count) + " modules vs headers", "",
                      simFolder, "XmlLite over the file + 4 KiB of each module", L"headers \"" + simFolder + L"\"",
                      "module");
        PrintWhatEachSaw(bench::WithThousands(size.count) +
                             " links to ImportClient32.dll (imports kernel32.dll and d3dx9_99.dll, found nowhere), "
                             "each in a folder of its own (laid from Linux in " +
                             SecondsText(laySeconds) + ")",
                         size, "read", "headers", "did not read the list");
    }
    PrintGrowthRatios("report per module, " + bench::WithThousands(sizes.back().count) + " vs " +
                          bench::WithThousands(sizes.front().count) + " modules",
                      sizes.back(), sizes.front(),
                      "report peak working set, " + bench::WithThousands(sizes.back().count) + " vs " +
                          bench::WithThousands(sizes.front().count) + " modules",
                      sizes.back(), sizes.front());
}

// Modules each in a folder of its own, each importing kImportsPerModule DLLs of its own that exist
// nowhere, so that every name is new to the report; against listing the folders the loader searches once
// and a hash lookup a name. Laid from here (no Linux tool writes a module), and kept for the next run.
void UniqueImportLines(const std::wstring& simFolder)
{
    constexpr size_t kImportsPerModule = 500;
    const std::string folderName = "unique-imports";
    const std::wstring folder = simFolder + L"\\unique-imports";
    std::vector<GrowthSize> sizes = GrowthSizes({{1000, 3}});
    GrowthSize& size = sizes.front();
    const double laySeconds = bench::Seconds([&] {
        for (size_t n = 1; n <= size.count; ++n) {
            const std::string number = bench::SixDigits(n);
            const std::wstring module =
                folder + L"\\" + std::wstring(number.begin(), number.end()) + L"\\Unique.dll";
            if (!testfix::PathExists(module))
                testfix::WriteBytes(module, ImportingModule32(UniqueDllNames("u" + number + "_", kImportsPerModule)));
        }
    });
    LayLoaderList(bench::ExistingModulesLoaderList(size.count, folderName, "Unique.dll"));
    MeasureGrowth(size,
                  "report, " + bench::WithThousands(size.count) + " modules x " +
                      bench::WithThousands(kImportsPerModule) + " unique missing imports vs lookups",
                  "<= 20 s", simFolder, "searched folders listed once + a hash lookup a name",
                  L"lookups \"" + simFolder + L"\" " + std::to_wstring(kImportsPerModule), "module");
    PrintWhatEachSaw(bench::WithThousands(size.count) + " modules of " + bench::WithThousands(kImportsPerModule) +
                         " imports each, found nowhere (laid in " + SecondsText(laySeconds) + ")",
                     size, "looked up", "names", "did not read the list");
}

// The whole report as its input grows, each size against the least any program must do to read that
// input; the simulator folder is the one the title folder stands in.
void GrowthLines(const std::wstring& tree)
{
    const std::wstring simFolder = tree.substr(0, tree.find_last_of(L'\\'));
    LoaderListGrowthLines(simFolder);
    DamagedListGrowthLines(simFolder);
    CrashFolderLines(simFolder);
    ImportModuleLines(simFolder);
    UniqueImportLines(simFolder);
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
    // The two lines of modules with thousands of imports, from the growth and the hostile parts.
    if (argc > 1 && part == L"imports") {
        UniqueImportLines(std::wstring(argv[1]).substr(0, std::wstring(argv[1]).find_last_of(L'\\')));
        HostileImportLines(argv[1], kBuild);
    }
    if (argc > 1 && (part.empty() || part == L"repair"))
        RepairLines(std::wstring(argv[1]).substr(0, std::wstring(argv[1]).find_last_of(L'\\')));
    // The damaged lists' lines of the growth and hostile parts alone.
    if (argc > 1 && part == L"damaged-list") {
        DamagedListGrowthLines(std::wstring(argv[1]).substr(0, std::wstring(argv[1]).find_last_of(L'\\')));
        DamagedListHostileLines(argv[1], kBuild);
    }
    return 0;
}
