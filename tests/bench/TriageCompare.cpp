// tarvik-triage over a support desk's folder of 20,000 and 200,000 reports against a bare read of the same
// files' bytes: what reading the reports costs beyond reading their bytes, and whether it grows with them alone.
// The desk is laid once under the bench folder: one to four reports a file, 500 files a folder, most files
// UTF-8 with CR LF, some 8-bit, some UTF-16 and some with LF line ends, each report of its own date.
#include "tests/bench/BenchCompare.h"

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// One report with a dll.xml of 20 entries and support checks naming 14 problems of three kinds.
std::string Report(size_t serial, bool appended)
{
    std::string text = appended ? "\n\n*********************************************************************\n\n" : "";
    char date[96];
    std::snprintf(date, sizeof date, "on Monday %s %02zu, %04zu at %02zu:%02zu:%02zu", kMonths[serial % 12],
                  serial % 28 + 1, 2024 + serial % 3, serial % 24, serial % 60, (serial / 60) % 60);
    text +=
        "Test Data Report\nCreated on: " + std::string(date) +
        "\n\nOperating System:\nWindows 10/64\n\nWindows Directory:\nC:\\Windows\n\nTest utility run from:\n"
        "C:\\Users\\pilot\\Downloads\\ticket" +
        std::to_string(serial) +
        "\n\nSystem data:\nProcessor type: Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz\nSystem RAM: 16.0000 GB\n"
        "Page File Size: 16.0000 GB\n\n\nWindows Account Name:\npilot\n\nRegistry permissions test:\nFULL "
        "PERMISSIONS\n\nSimulator Platform:\nMicrosoft Flight Simulator X\n\nSimulator Directory:\nC:\\FSX\n\n"
        "Owner of Microsoft Flight Simulator X directory: Administrators\n\n\n------------------------\n\n"
        "Software data for the Morvane Z-14 Serrin\nFiles and Folders located in ../SimObjects\\Airplanes\\A:\n"
        "Number of files:\t57\nNumber of folders:\t6\n\nGauge files found:\n..\\Gauges\\One.dll:\tFOUND\n\n\n\n"
        "Path to dll.xml file: C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\dll.xml\n"
        "CONTENTS OF DLL.XML----------------------------------\n\n<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n"
        "<SimBase.Document Type=\"Launch\" version=\"1,0\">\n";
    for (int entry = 0; entry < 20; ++entry)
        text += "  <Launch.Addon>\n    <Name>Addon " + std::to_string(entry) + "</Name>\n    <Path>Modules\\addon" +
                std::to_string(entry) + ".dll</Path>\n  </Launch.Addon>\n";
    text += "</SimBase.Document>\n\nEND CONTENTS OF DLL.XML\n\n\n\n------------------------\n\nSUPPORT CHECKS\n\n"
            "Problems found: 14\n"
            "- Tarvik runs as admin, not as pilot who is signed in, so this report describes admin's loader lists, "
            "settings and VirtualStore: run it from pilot's own account with administrator rights, or tell support "
            "which account runs the simulator.\n";
    for (int entry = 0; entry < 10; ++entry)
        text += "- dll.xml loads \"Addon " + std::to_string(entry) + "\" from C:\\FSX\\Modules\\addon" +
                std::to_string(entry) +
                ".dll, but that file does not exist: reinstall the add-on or remove its entry.\n";
    text += "- ... and 2 more like these\n"
            "- Only 200 MB are free on the report drive (C:\\Tools): free at least 1 GB.\n\nLoader lists:\n";
    for (int entry = 0; entry < 20; ++entry)
        text += "  Entry: Addon " + std::to_string(entry) + "\n    Path: Modules\\addon" + std::to_string(entry) +
                ".dll\n    Resolved: C:\\FSX\\Modules\\addon" + std::to_string(entry) + ".dll (" +
                (entry < 12 ? "not found" : "found") + ")\n";
    text += "\nWinTrust Software Publishing State: 0x23c00\n\nSimConnect installed: 10.0.61259.0 (FSX SP2)\n\n"
            "Written by Tarvik 1.0.0.0\n";
    return text;
}

std::string Encoded(const std::string& text, size_t file)
{
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    if (file % 25 == 3) { // Notepad's UTF-16 re-save
        std::string bytes = "\xFF\xFE";
        for (char c : crlf)
            bytes += c, bytes += '\0';
        return bytes;
    }
    if (file % 7 == 2) // a mail client's LF line ends
        return "\xEF\xBB\xBF" + text;
    if (file % 10 == 5) // the 8-bit form of older versions
        return crlf;
    return "\xEF\xBB\xBF" + crlf;
}

// The desk of `reports` reports under folder; laid once, then reused.
void LayDesk(const fs::path& folder, size_t reports)
{
    const fs::path complete = folder.string() + ".complete";
    if (fs::exists(complete))
        return;
    fs::remove_all(folder);
    size_t serial = 0;
    for (size_t file = 0; serial < reports; ++file) {
        const fs::path dir = folder / ("tickets" + std::to_string(file / 500));
        if (file % 500 == 0)
            fs::create_directories(dir);
        std::string text;
        for (size_t k = 0; k < file % 4 + 1 && serial < reports; ++k, ++serial)
            text += Report(serial, k > 0);
        std::ofstream(dir / ("DataReport (" + std::to_string(file) + ").txt"), std::ios::binary) << Encoded(text, file);
    }
    std::ofstream(complete) << "laid\n";
}

// Runs the program with its arguments, its output thrown away, and waits for it: started directly rather than by
// a shell, so that only the program is timed.
void RunQuietly(const std::vector<std::string>& command)
{
    std::vector<char*> arguments;
    for (const std::string& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ) == 0)
        waitpid(child, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

// User and system time of this process or of its children ended so far.
double ProcessorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The wall time of the work; its processor time goes to `processor`.
double Timed(int who, std::vector<double>& processor, const std::function<void()>& work)
{
    const double before = ProcessorSeconds(who);
    const double wall = bench::Seconds(work);
    processor.push_back(ProcessorSeconds(who) - before);
    return wall;
}

// Every file's bytes read once, as a program that does nothing with them would.
size_t ReadEveryByte(const fs::path& folder)
{
    static std::vector<char> piece(1 << 20);
    size_t bytes = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::FILE* file = std::fopen(entry.path().c_str(), "rb");
        if (!file)
            continue;
        while (size_t read = std::fread(piece.data(), 1, piece.size(), file))
            bytes += read;
        std::fclose(file);
    }
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_triage BENCH_DIR TARVIK_TRIAGE\n");
        return 2;
    }
    const fs::path bench = argv[1];
    const std::string triage = argv[2];
    std::vector<double> perReport;
    std::vector<double> processorPerReport;
    for (size_t reports : {size_t{20000}, size_t{200000}}) {
        const fs::path desk = bench / ("triage-desk-" + std::to_string(reports));
        LayDesk(desk, reports);
        // The outputs go to files beside the desk, as a support person's would: the program writes to no device.
        const std::vector<std::string> command = {triage,
                                                  "--jsonl",
                                                  (bench / ("triage-" + std::to_string(reports) + ".jsonl")).string(),
                                                  "--csv",
                                                  (bench / ("triage-" + std::to_string(reports) + ".csv")).string(),
                                                  desk.string()};
        const int runs = reports > 20000 ? 3 : 5;
        // Processor time beside the wall's: on a machine shared with other work the wall time is mostly waiting.
        std::vector<double> oursProcessor;
        std::vector<double> bareProcessor;
        const bench::Side ours{
            "tarvik-triage --jsonl --csv, both processors",
            [&] { return Timed(RUSAGE_CHILDREN, oursProcessor, [&] { RunQuietly(command); }); }};
        const bench::Side bare{"every file's bytes read once, one thread",
                               [&] { return Timed(RUSAGE_SELF, bareProcessor, [&] { ReadEveryByte(desk); }); }};
        bare.run();
        bareProcessor.clear();
        const bench::Figures figures = bench::RunAlternately(runs, ours, bare);
        const std::string what = "triage: " + bench::WithThousands(reports) + " reports (" +
                                 bench::WithThousands(ReadEveryByte(desk) >> 20) + " MiB)";
        bench::PrintFigures(what, "native", "s", "within 2x", figures.ours, figures.baseline);
        bench::PrintSides(ours, bare, runs);
        bench::PrintFigures(what + ", processor", "native", "s", "", oursProcessor, bareProcessor);
        bench::PrintNote("processor time (user and system) of the same runs");
        perReport.push_back(bench::Median(figures.ours) / static_cast<double>(reports));
        processorPerReport.push_back(bench::Median(oursProcessor) / static_cast<double>(reports));
    }
    char note[200];
    std::snprintf(note, sizeof note,
                  "a report: %.1f us at 20,000, %.1f us at 200,000 (%.2fx); processor %.1f us and %.1f us (%.2fx); "
                  "linear is 1x",
                  perReport[0] * 1e6, perReport[1] * 1e6, perReport[1] / perReport[0], processorPerReport[0] * 1e6,
                  processorPerReport[1] * 1e6, processorPerReport[1] / processorPerReport[0]);
    bench::PrintNote(note);
    return 0;
}
