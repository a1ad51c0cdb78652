// The whole report on inputs made to hurt it: a loader list with one huge node, many modules beside a
// huge trust file, a crowded side-by-side folder, a long list of missing modules, a module of 65,535
// sections, a module of 255 MB, entries naming devices, and a window closed in the middle of a long
// report and 1 s into a module of 5,000 imports. Every run is a report_growth.exe of its own, answered when it shows a box and ended when its
// time is up (BENCH_CHILD_TIMEOUT seconds, ten minutes unless set), so that neither a crash nor a hang
// stops the bench. BENCH_HOSTILE_DIVISOR=N divides every count and length by N, for a quick look.
#include "tests/bench/HostileInputs_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "tests/ImportingModule.h"
#include "tests/bench/BenchCompare.h"
#include "tests/bench/ChildRun_win.h"
#include "tests/bench/SampleLoaderList.h"
#include "tests/windows/WineFixture.h"

namespace {
constexpr const char* kNoCrashGoal = "written or cleanly refused, no crash";
constexpr const char* kCloseGoal = "the close within 1 s";
constexpr int kRuns = 3;
// The module every existing entry names a copy of: small, 32-bit, and in every Windows.
constexpr const wchar_t* kSampleModule = L"lz32.dll";

size_t Divisor()
{
    const wchar_t* text = _wgetenv(L"BENCH_HOSTILE_DIVISOR");
    return std::max<size_t>(1, text ? std::wcstoul(text, nullptr, 10) : 1);
}

size_t Scaled(size_t count)
{
    return std::max<size_t>(1, count / Divisor());
}

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// A pseudo-random run of letters and digits, the same for the same seed: the signatures of the trust
// file.
std::string Scrambled(uint64_t seed, size_t length, std::string_view alphabet)
{
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    std::string text(length, ' ');
    for (char& c : text) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        c = alphabet[(state >> 33) % alphabet.size()];
    }
    return text;
}

// A file laid a megabyte at a time, so that one of any size is written from a small buffer.
class LaidFile {
public:
    explicit LaidFile(const std::wstring& path)
        : m_file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        if (!m_file)
            std::fprintf(stderr, "cannot lay %ls (error %lu)\n", path.c_str(), GetLastError());
    }
    ~LaidFile() { Flush(); }
    LaidFile(const LaidFile&) = delete;
    LaidFile& operator=(const LaidFile&) = delete;

    void Append(std::string_view bytes)
    {
        m_pending += bytes;
        if (m_pending.size() >= (1u << 20))
            Flush();
    }
    uint64_t Size() const { return m_flushed + m_pending.size(); }

private:
    void Flush()
    {
        DWORD written = 0;
        if (m_file && !m_pending.empty())
            WriteFile(m_file.Get(), m_pending.data(), static_cast<DWORD>(m_pending.size()), &written, nullptr);
        m_flushed += m_pending.size();
        m_pending.clear();
    }

    UniqueFile m_file;
    std::string m_pending;
    uint64_t m_flushed = 0;
};

std::string Entry(const std::string& name, const std::string& path)
{
    return "  <Launch.Addon><Name>" + name + "</Name><Path>" + path + "</Path></Launch.Addon>\r\n";
}

// A dll.xml around the entries, as the simulators write it.
std::string LoaderList(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n"
           "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n"
           "  <Descr>Launch</Descr>\r\n"
           "  <Filename>dll.xml</Filename>\r\n" +
           entries + "</SimBase.Document>\r\n";
}

// The same entry `times` times.
std::string Repeated(const std::string& path, size_t times)
{
    std::string entries;
    for (size_t i = 1; i <= times; ++i)
        entries += Entry("Entry " + std::to_string(i), path);
    return entries;
}

std::string Megabytes(uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

std::string Milliseconds(const std::vector<double>& seconds)
{
    if (seconds.empty())
        return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%.1f / %.1f ms", *std::min_element(seconds.begin(), seconds.end()) * 1000,
                  bench::Median(seconds) * 1000);
    return text;
}

// What one run of report_growth.exe printed, and how it ended.
struct ReportRun {
    bench::ChildRun child;
    bool printed = false;
    double seconds = 0;
    double peakWorkingSet = 0;
    long long counted = -1;   // the report's problems; -1 when it was not written
    double closeSeconds = -1; // close only: from the stop to the report's return; -1 when it ended first
    bool Clean() const { return printed && !child.timedOut && child.exitCode < 0x80000000u && child.boxTexts.empty(); }
};

class HostileBench {
public:
    HostileBench(const std::wstring& simFolder, const char* build)
        : m_simFolder(simFolder), m_modules(simFolder + L"\\Modules"), m_build(build),
          m_program(ProgramFolder() + L"\\report_growth.exe")
    {
        CreateDirectoryW(m_simFolder.c_str(), nullptr);
        CreateDirectoryW(m_modules.c_str(), nullptr);
        m_fsxFolder = GetAppDataFolder();
        for (const wchar_t* part : {L"\\Microsoft", L"\\FSX"}) {
            m_fsxFolder += part;
            CreateDirectoryW(m_fsxFolder.c_str(), nullptr);
        }
        // A 32-bit module to copy, from the 32-bit system folder whatever this program's own bitness.
        m_sampleModule = testfix::SystemFilePath(kSampleModule);
    }

    void PrintHeader() const
    {
        std::printf("\n%-52s %-8s %-4s %-22s %-18s %-24s %-22s %s\n", "hostile input (whole report, FSX)", "build",
                    "runs", "time (min / median)", "peak working set", "report", "exit", "goal");
        bench::PrintNote("each run in a report_growth.exe of its own, ended after " +
                         std::to_string(bench::ChildTimeoutMilliseconds() / 1000) + " s" +
                         (Divisor() > 1 ? "; counts and lengths divided by " + std::to_string(Divisor()) : ""));
        std::fflush(stdout);
    }

    // One comment, and text, an attribute and a processing instruction of the next size up.
    void LongNodes()
    {
        const std::string declaration = "<?xml version=\"1.0\"?>\r\n";
        const std::string entry = Entry("gauge", "Modules\\missing.dll");
        const size_t comment = Scaled(196608);
        const size_t longer = Scaled(400000);
        const std::string x(longer, 'x');
        const struct {
            std::string name;
            std::string text;
        } lists[] = {
            {"1. dll.xml: a comment of " + bench::WithThousands(comment) + " x",
             declaration + "<SimBase.Document><!--" + std::string(comment, 'x') + "--></SimBase.Document>\r\n"},
            {"1. dll.xml: an entry's <Name> of " + bench::WithThousands(longer) + " x",
             declaration + "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n" + Entry(x, "Modules\\missing.dll") +
                 "</SimBase.Document>\r\n"},
            {"1. dll.xml: an attribute of " + bench::WithThousands(longer) + " x",
             declaration + "<SimBase.Document Type=\"" + x + "\" version=\"1,0\">\r\n" + entry +
                 "</SimBase.Document>\r\n"},
            {"1. dll.xml: a processing instruction of " + bench::WithThousands(longer) + " x",
             declaration + "<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n  <?tarvik-bench " + x + "?>\r\n" +
                 entry + "</SimBase.Document>\r\n"},
        };
        for (const auto& list : lists) {
            LayLoaderList(list.text);
            Report(list.name, "dll.xml of " + bench::WithThousands(list.text.size()) + " bytes");
        }
    }

    // Lists the strict reading fails on and the lenient reading then reads whole: entries opened one inside the
    // next and never closed, and a comment never closed.
    void DamagedLists()
    {
        const std::string head = "<?xml version=\"1.0\"?>\r\n<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n";
        const size_t opened = Scaled(100000);
        const size_t comment = Scaled(400000);
        std::string nested = head;
        for (size_t i = 0; i < opened; ++i)
            nested += "<Launch.Addon>\r\n";
        const struct {
            std::string name;
            std::string text;
        } lists[] = {
            {"1. dll.xml: " + bench::WithThousands(opened) + " <Launch.Addon> never closed", nested},
            {"1. dll.xml: a comment of " + bench::WithThousands(comment) + " x never closed",
             head + Entry("gauge", "Modules\\missing.dll") + "<!--" + std::string(comment, 'x')},
        };
        for (const auto& list : lists) {
            LayLoaderList(list.text);
            Report(list.name, "dll.xml of " + bench::WithThousands(list.text.size()) + " bytes");
        }
    }

    // Existing modules, each trusted in a [Trusted] section far longer than any simulator writes.
    void ModulesAndTrust()
    {
        const size_t modules = Scaled(1000);
        const size_t lines = Scaled(1000000);
        // A folder of their own: under Wine every look for a missing name reads through the folder it would
        // be in, and the other cases' missing modules would be slowed by a crowded Modules folder.
        const std::wstring folder = m_modules + L"\\Trusted";
        CreateDirectoryW(folder.c_str(), nullptr);
        std::string entries;
        std::vector<std::string> paths;
        for (size_t i = 1; i <= modules; ++i) {
            const std::string file = "module" + std::to_string(10000 + i).substr(1) + ".dll";
            const std::wstring target = folder + L"\\" + std::wstring(file.begin(), file.end());
            if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
                !CopyFileW(m_sampleModule.c_str(), target.c_str(), TRUE))
                std::fprintf(stderr, "cannot copy %ls (error %lu)\n", m_sampleModule.c_str(), GetLastError());
            entries += Entry("Module " + std::to_string(i), "Modules\\Trusted\\" + file);
            paths.push_back(Narrow(folder) + "\\" + file);
        }
        LayLoaderList(LoaderList(entries));
        const std::wstring config = m_fsxFolder + L"\\fsx.cfg";
        uint64_t configBytes = 0;
        {
            LaidFile file(config);
            file.Append("[Main]\r\nUser Objects=Airplane, Helicopter\r\n\r\n[Trusted]\r\n");
            const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
            const std::string others = Narrow(m_modules) + "\\other";
            // The list's own modules first, then modules asked about once and long gone.
            for (size_t line = 0; line < lines; ++line) {
                const std::string module = line < paths.size() ? paths[line] : others + std::to_string(line) + ".dll";
                file.Append(module + "." + Scrambled(line, 40, alphabet) + "=1\r\n");
            }
            configBytes = file.Size();
        }
        Report("2. " + bench::WithThousands(modules) + " modules, [Trusted] of " + bench::WithThousands(lines) +
                   " lines",
               bench::WithThousands(modules) + " copies of " + Narrow(kSampleModule) + "; fsx.cfg of " +
                   Megabytes(configBytes));
        DeleteFileW(config.c_str());
    }

    // Side-by-side folders of SimConnect in every version there could be. Laid from Linux by
    // with-crowded-winsxs.sh in WinSxS-hostile, a copy of WinSxS that is swapped in for this case alone;
    // without it they are made here, far more slowly, and removed afterwards.
    void CrowdedSideBySide()
    {
        wchar_t windows[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        const std::wstring windowsFolder = windows;
        WIN32_FIND_DATAW found{};
        UniqueFind own(FindFirstFileW((windowsFolder + L"\\WinSxS").c_str(), &found));
        const std::wstring sideBySide = windowsFolder + L"\\" + (own ? found.cFileName : L"WinSxS");
        own.Reset();
        const std::wstring laid = windowsFolder + L"\\WinSxS-hostile";
        const std::wstring aside = windowsFolder + L"\\WinSxS-own";
        LayLoaderList(LoaderList(Entry("gauge", "Modules\\missing.dll")));
        const std::string name = "3. WinSxS: " + bench::WithThousands(Scaled(5000)) + " SimConnect folders";
        const DWORD attributes = GetFileAttributesW(laid.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            const size_t count = CountSimConnectFolders(laid);
            if (!MoveFileW(sideBySide.c_str(), aside.c_str())) {
                std::fprintf(stderr, "cannot move %ls aside (error %lu)\n", sideBySide.c_str(), GetLastError());
                return;
            }
            if (!MoveFileW(laid.c_str(), sideBySide.c_str())) {
                std::fprintf(stderr, "cannot move %ls in (error %lu)\n", laid.c_str(), GetLastError());
                MoveFileW(aside.c_str(), sideBySide.c_str());
                return;
            }
            Report(name, "from Linux: a copy of WinSxS with " + bench::WithThousands(count) +
                             " folders beside its own, standing in for it during this case");
            if (!MoveFileW(sideBySide.c_str(), laid.c_str()) || !MoveFileW(aside.c_str(), sideBySide.c_str()))
                std::fprintf(stderr, "cannot put %ls back (error %lu)\n", sideBySide.c_str(), GetLastError());
            return;
        }
        std::vector<std::wstring> folders;
        for (size_t n = 1; n <= Scaled(5000); ++n) {
            wchar_t folder[128];
            swprintf(folder, 128, L"\\x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.%u.0_x-ww_%08x",
                     static_cast<unsigned>(n), static_cast<unsigned>((n * 2654435761ull) % 4294967296ull));
            folders.push_back(sideBySide + folder);
            CreateDirectoryW(folders.back().c_str(), nullptr);
        }
        Report(name, bench::WithThousands(CountSimConnectFolders(sideBySide)) + " folders in " + Narrow(sideBySide) +
                         " from Windows, removed afterwards");
        for (const std::wstring& folder : folders)
            RemoveDirectoryW(folder.c_str());
    }

    void MissingModules()
    {
        const size_t entries = Scaled(16000);
        const std::string text = bench::MissingModulesLoaderList(entries);
        LayLoaderList(text);
        Report("4. " + bench::WithThousands(entries) + " entries, each module missing",
               "dll.xml of " + Megabytes(text.size()));
    }

    // A 32-bit DLL whose headers hold up and whose section table, inside the file, has the most sections
    // the header can count; its one import lies in the last section, so that finding it walks them all.
    void ManySections()
    {
        const size_t sections = std::min<size_t>(65535, Scaled(65535));
        const std::wstring path = m_modules + L"\\sections" + std::to_wstring(sections) + L".dll";
        const std::string image = ImageOfSections(static_cast<uint16_t>(sections));
        {
            LaidFile file(path);
            file.Append(image);
        }
        const std::string name = Narrow(path.substr(path.find_last_of(L'\\') + 1));
        LayLoaderList(LoaderList(Repeated("Modules\\" + name, 20)));
        Report("5. a module of " + bench::WithThousands(sections) + " sections, listed 20 times",
               name + " of " + bench::WithThousands(image.size()) + " bytes");
    }

    // A small valid module made long with SetEndOfFile: the file system keeps it sparse.
    void LargeModule()
    {
        const uint64_t bytes = Scaled(255) * (uint64_t{1} << 20);
        const std::wstring path = m_modules + L"\\large.dll";
        if (!CopyFileW(m_sampleModule.c_str(), path.c_str(), FALSE))
            std::fprintf(stderr, "cannot copy %ls (error %lu)\n", m_sampleModule.c_str(), GetLastError());
        UniqueFile file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(bytes);
        if (!file || !SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(file.Get()))
            std::fprintf(stderr, "cannot make %ls %llu bytes long (error %lu)\n", path.c_str(),
                         static_cast<unsigned long long>(bytes), GetLastError());
        file.Reset();
        LayLoaderList(LoaderList(Repeated("Modules\\large.dll", 10)));
        Report("6. a module of " + Megabytes(bytes) + ", listed 10 times",
               "large.dll: " + Narrow(kSampleModule) + " made " + bench::WithThousands(bytes) + " bytes long");
    }

    // Names that open a console, a port, a pipe nobody writes to or a disk rather than a file. The pipe
    // is there for the run, so that a report that opened it would wait on it.
    void Devices()
    {
        const char* const devices[] = {
            "CON", "NUL", "COM1.dll", "LPT1", "\\\\.\\pipe\\tarvik-bench", "\\\\.\\PhysicalDrive0"};
        std::string entries;
        for (const char* device : devices)
            entries += Repeated(device, 10);
        LayLoaderList(LoaderList(entries));
        UniqueFile pipe(CreateNamedPipeW(L"\\\\.\\pipe\\tarvik-bench", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                         PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
        Report("7. 60 entries naming devices", "10 each of CON, NUL, COM1.dll, LPT1, \\\\.\\pipe\\tarvik-bench (" +
                                                   std::string(pipe ? "open, nobody writing" : "could not be made") +
                                                   "), \\\\.\\PhysicalDrive0");
    }

    void CloseDuringRun()
    {
        const size_t entries = Scaled(64000);
        LayLoaderList(bench::MissingModulesLoaderList(entries));
        CloseAfter("8. close 2 s into " + bench::WithThousands(entries) + " entries", 2000);
    }

    // One module whose imports, each of its own and found nowhere, are looked for where the loader would.
    void CloseDuringImports()
    {
        const size_t imports = Scaled(5000);
        testfix::WriteBytes(m_modules + L"\\Thousands.dll", ImportingModule32(UniqueDllNames("gone", imports)));
        LayLoaderList(LoaderList(Entry("Thousands", "Modules\\Thousands.dll")));
        CloseAfter("9. close 1 s into a module of " + bench::WithThousands(imports) + " imports", 1000);
    }

private:
    // Up to kRuns whole reports on what is laid, each with the stop set closeAfter milliseconds in, as
    // closing the window sets it.
    void CloseAfter(const std::string& name, DWORD closeAfter)
    {
        std::vector<ReportRun> runs;
        std::vector<double> closes;
        std::vector<double> wholeRuns;
        for (int i = 0; i < kRuns; ++i) {
            runs.push_back(RunReport(L"close \"" + m_simFolder + L"\" " + std::to_wstring(closeAfter)));
            if (!runs.back().Clean())
                break;
            wholeRuns.push_back(runs.back().seconds);
            if (runs.back().closeSeconds >= 0)
                closes.push_back(runs.back().closeSeconds);
        }
        const ReportRun& last = runs.back();
        const std::string report = !last.printed           ? "no figures"
                                   : last.closeSeconds < 0 ? "ended before the stop"
                                   : last.counted < 0      ? "stopped, not written"
                                                      : "written, " + bench::WithThousands(last.counted) + " problems";
        PrintLine(name, runs, Milliseconds(closes), report, kCloseGoal);
        bench::PrintNote("time: from setting the stop, " + std::to_string(closeAfter) +
                         " ms in, to RunDataReport's return; whole runs " + Milliseconds(wholeRuns));
        PrintRunNotes(runs);
    }

    void LayLoaderList(const std::string& text)
    {
        LaidFile file(m_fsxFolder + L"\\dll.xml");
        file.Append(text);
    }

    ReportRun RunReport(const std::wstring& arguments)
    {
        ReportRun run;
        run.child = bench::RunChild(m_program, arguments, bench::ChildTimeoutMilliseconds());
        const int fields = std::sscanf(run.child.output.c_str(), "%lf %lf %lld %lf", &run.seconds, &run.peakWorkingSet,
                                       &run.counted, &run.closeSeconds);
        run.printed = fields >= 3;
        return run;
    }

    // Up to kRuns runs of the whole report on what is laid; a run that does not end cleanly is not
    // repeated.
    void Report(const std::string& name, const std::string& laid)
    {
        std::vector<ReportRun> runs;
        std::vector<double> seconds;
        for (int i = 0; i < kRuns; ++i) {
            runs.push_back(RunReport(L"report \"" + m_simFolder + L"\""));
            if (runs.back().printed)
                seconds.push_back(runs.back().seconds);
            if (!runs.back().Clean())
                break;
        }
        const ReportRun& last = runs.back();
        const std::string report = !last.printed      ? "no figures"
                                   : last.counted < 0 ? "not written"
                                                      : "written, " + bench::WithThousands(last.counted) + " problems";
        PrintLine(name, runs, Milliseconds(seconds), report, kNoCrashGoal);
        bench::PrintNote("laid " + laid);
        PrintRunNotes(runs);
    }

    void PrintLine(const std::string& name, const std::vector<ReportRun>& runs, const std::string& time,
                   const std::string& report, const char* goal) const
    {
        double peak = 0;
        double seenPeak = 0;
        std::vector<std::string> exits; // each way the runs ended, once
        for (const ReportRun& run : runs) {
            if (run.printed)
                peak = std::max(peak, run.peakWorkingSet);
            seenPeak = std::max(seenPeak, run.child.seenPeakWorkingSet);
            const std::string exit = bench::ExitText(run.child);
            if (std::find(exits.begin(), exits.end(), exit) == exits.end())
                exits.push_back(exit);
        }
        std::string exitText;
        for (const std::string& exit : exits)
            exitText += (exitText.empty() ? "" : ", ") + exit;
        char peakText[40] = "-";
        if (peak > 0)
            std::snprintf(peakText, sizeof peakText, "%.1f MiB", peak / (1 << 20));
        else if (seenPeak > 0) // the run printed none: what was seen of it from outside, at least
            std::snprintf(peakText, sizeof peakText, ">= %.1f MiB", seenPeak / (1 << 20));
        std::printf("%-52s %-8s %-4d %-22s %-18s %-24s %-22s %s\n", name.c_str(), m_build,
                    static_cast<int>(runs.size()), time.c_str(), peakText, report.c_str(), exitText.c_str(), goal);
        std::fflush(stdout);
    }

    static void PrintRunNotes(const std::vector<ReportRun>& runs)
    {
        for (const ReportRun& run : runs) {
            if (!run.child.boxTexts.empty())
                bench::PrintNote("showed a box, answered No or OK: " + Narrow(run.child.boxTexts));
            if (run.child.timedOut)
                bench::PrintNote("ended by the bench after " +
                                 std::to_string(bench::ChildTimeoutMilliseconds() / 1000) + " s");
            else if (run.child.started && !run.printed)
                bench::PrintNote("the child printed no figures" +
                                 (run.child.output.empty() ? std::string() : ": \"" + run.child.output + "\""));
        }
    }

    static std::string ImageOfSections(uint16_t sections);

    static size_t CountSimConnectFolders(const std::wstring& folder)
    {
        size_t count = 0;
        WIN32_FIND_DATAW found{};
        UniqueFind search(FindFirstFileW((folder + L"\\x86_microsoft.flightsimulator.simconnect_*").c_str(), &found));
        if (search) {
            do {
                count += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            } while (FindNextFileW(search.Get(), &found));
        }
        return count;
    }

    std::wstring m_simFolder;
    std::wstring m_modules;
    const char* m_build;
    std::wstring m_program;
    std::wstring m_fsxFolder;
    std::wstring m_sampleModule;
};

// The file laid out as a linker would: headers (DOS header, PE signature, file header, the 32-bit
// optional header and the section table) padded to the file alignment, then the last section's raw
// data; every other section is memory only.
std::string HostileBench::ImageOfSections(uint16_t sections)
{
    constexpr uint32_t kFileAlignment = 0x200;
    constexpr uint32_t kSectionAlignment = 0x1000;
    constexpr uint32_t kNewHeader = 0x40;
    constexpr uint32_t kOptionalHeaderSize = 224;
    constexpr uint32_t kSectionTable = kNewHeader + 4 + 20 + kOptionalHeaderSize;
    const uint32_t headersSize =
        (kSectionTable + sections * 40u + kFileAlignment - 1) / kFileAlignment * kFileAlignment;
    const uint32_t firstSection = (headersSize + kSectionAlignment - 1) / kSectionAlignment * kSectionAlignment;
    const uint32_t lastSection = firstSection + (sections - 1u) * kSectionAlignment;
    std::string image(headersSize + kFileAlignment, '\0');
    auto put16 = [&](size_t at, uint32_t value) {
        image[at] = static_cast<char>(value & 0xFF);
        image[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    auto put32 = [&](size_t at, uint32_t value) {
        put16(at, value & 0xFFFF);
        put16(at + 2, value >> 16);
    };
    put16(0, 0x5A4D); // "MZ"
    put32(0x3C, kNewHeader);
    put32(kNewHeader, 0x00004550); // "PE\0\0"
    const size_t fileHeader = kNewHeader + 4;
    put16(fileHeader, 0x014C); // i386
    put16(fileHeader + 2, sections);
    put16(fileHeader + 16, kOptionalHeaderSize);
    put16(fileHeader + 18, 0x2102); // an executable image, 32-bit, a DLL
    const size_t optional = fileHeader + 20;
    put16(optional, 0x10B); // PE32
    put32(optional + 28, 0x10000000);
    put32(optional + 32, kSectionAlignment);
    put32(optional + 36, kFileAlignment);
    put16(optional + 40, 4); // operating system 4.0
    put16(optional + 48, 4); // subsystem 4.0
    put32(optional + 56, lastSection + kSectionAlignment);
    put32(optional + 60, headersSize);
    put16(optional + 68, 2); // Windows GUI
    put32(optional + 72, 0x100000);
    put32(optional + 76, 0x1000);
    put32(optional + 80, 0x100000);
    put32(optional + 84, 0x1000);
    put32(optional + 92, 16);
    put32(optional + 96 + 8 * 1, lastSection);         // the import directory
    put32(optional + 96 + 8 * 1 + 4, 40);              // one descriptor and the one that ends the table
    put32(optional + 96 + 8 * 12, lastSection + 0x60); // the import address table
    put32(optional + 96 + 8 * 12 + 4, 8);
    for (uint32_t i = 0; i < sections; ++i) {
        const size_t header = kSectionTable + i * 40u;
        image.replace(header, 5, ".bss\0", 5);
        put32(header + 8, kSectionAlignment);
        put32(header + 12, firstSection + i * kSectionAlignment);
        if (i + 1 == sections) {
            image.replace(header, 6, ".idata", 6);
            put32(header + 16, kFileAlignment);
            put32(header + 20, headersSize);
            put32(header + 36, 0xC0000040); // initialized data, read and write
        } else {
            put32(header + 36, 0xC0000080); // uninitialized data, read and write
        }
    }
    // The last section: one import descriptor (kernel32's GetTickCount), its name and its thunks.
    const size_t data = headersSize;
    put32(data, lastSection + 0x40);      // the lookup table
    put32(data + 12, lastSection + 0x80); // the DLL's name
    put32(data + 16, lastSection + 0x60); // the address table
    put32(data + 0x40, lastSection + 0xA0);
    put32(data + 0x60, lastSection + 0xA0);
    image.replace(data + 0x80, 12, "KERNEL32.dll", 12);
    image.replace(data + 0xA2, 12, "GetTickCount", 12);
    return image;
}
} // namespace

namespace {
std::wstring HostileSimFolder(const std::wstring& tree)
{
    return tree.substr(0, tree.find_last_of(L'\\')) + L"\\hostile-sim";
}
} // namespace

void HostileImportLines(const std::wstring& tree, const char* build)
{
    HostileBench bench(HostileSimFolder(tree), build);
    bench.PrintHeader();
    bench.CloseDuringImports();
}

void HostileLines(const std::wstring& tree, const char* build)
{
    HostileBench bench(HostileSimFolder(tree), build);
    bench.PrintHeader();
    bench.LongNodes();
    bench.DamagedLists();
    bench.ModulesAndTrust();
    bench.CrowdedSideBySide();
    bench.MissingModules();
    bench.ManySections();
    bench.LargeModule();
    bench.Devices();
    bench.CloseDuringRun();
    bench.CloseDuringImports();
}

void DamagedListHostileLines(const std::wstring& tree, const char* build)
{
    HostileBench bench(tree.substr(0, tree.find_last_of(L'\\')) + L"\\hostile-sim", build);
    bench.PrintHeader();
    bench.DamagedLists();
}
