// Lays a support desk of made-up reports for the demo and the page's test: a few hundred reports over eight weeks,
// composed by the real report composer and support checks from facts, in the folders and file names a desk keeps
// (a folder a ticket, a mail's attachment, two reports appended in one file). One problem rises week by week and
// one is met only in the last seven days, so that the rankings have something to show.
//   triage_demo_desk FOLDER [REPORTS [LAST-DAY]]   (300 reports up to 2026-06-22 unless given)
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "report/ReportDate.h"
#include "report/ReportEncoding.h"
#include "tests/core/triage/DeskReports.h"
#include "triage/CreatedDate.h"

namespace fs = std::filesystem;

namespace {
// A small generator of its own, so that every run lays the same desk.
class Draw {
public:
    unsigned Next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(m_state >> 33);
    }
    bool Chance(double share) { return Next() % 10000 < share * 10000; }
    template <typename T, size_t N> const T& Of(const T (&items)[N]) { return items[Next() % N]; }

private:
    unsigned long long m_state = 0x853c49e6748fea9bull;
};

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The report's "Created on:" text for a day and a time of it, as the program writes it.
std::wstring CreatedOn(long long day, unsigned seconds)
{
    const std::time_t at = static_cast<std::time_t>(day) * 86400 + seconds;
    std::tm parts{};
    gmtime_r(&at, &parts);
    return FormatReportDate(parts);
}

struct Simulator {
    SimPlatform platform;
    const wchar_t* name;
    const wchar_t* folder;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: triage_demo_desk FOLDER [REPORTS [LAST-DAY]]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const int reports = argc > 2 ? std::atoi(argv[2]) : 300;
    const std::optional<long long> lastDay = ReadIsoDay(argc > 3 ? argv[3] : "2026-06-22");
    if (reports <= 0 || !lastDay) {
        std::fprintf(stderr, "triage_demo_desk: REPORTS is a count, LAST-DAY a day as YYYY-MM-DD\n");
        return 2;
    }
    const Simulator simulators[] = {
        {SimPlatformFSX, L"Microsoft Flight Simulator X", L"C:\\Program Files (x86)\\Microsoft Games\\FSX"},
        {SimPlatformFSX, L"Microsoft Flight Simulator X", L"D:\\Games\\FSX"},
        {SimPlatformFSXSE, L"Microsoft Flight Simulator X: Steam Edition",
         L"C:\\Program Files (x86)\\Steam\\steamapps\\common\\FSX"},
        {SimPlatformPrepar3Dv2, L"Lockheed Martin Prepar3D v2", L"C:\\Program Files\\Lockheed Martin\\Prepar3D v2"},
    };
    const wchar_t* titles[] = {L"Morvane Z-14 Serrin", L"Harrowmere Z14", L"Kestrel Vale Approach"};
    const wchar_t* customers[] = {L"pilot", L"j.okafor", L"\u0410\u043d\u043d\u0430", L"\u4f50\u85e4", L"mika"};
    Draw draw;
    constexpr int kDays = 56;
    fs::create_directories(folder);
    std::string pending; // a report kept to be appended to the next one's file
    for (int i = 0; i < reports; ++i) {
        // More reports come in lately, as a release goes out.
        const long long spread = static_cast<long long>(draw.Next() % 1000) * (draw.Next() % 1000) * kDays / 1000000;
        const long long day = *lastDay - spread;
        const double lateness = static_cast<double>(day - (*lastDay - kDays + 1)) / kDays; // 0 to 1
        const Simulator& simulator = draw.Of(simulators);
        const std::wstring customer = draw.Of(customers);
        SupportFacts facts = HealthyFacts();
        facts.platform = simulator.platform;
        facts.simPath = simulator.folder;
        facts.toolVersion = lateness > 0.6 ? L"1.1.0.0" : L"1.0.0.0";
        for (LoaderListFacts& list : facts.loaderLists)
            list.path = L"C:\\Users\\" + customer + L"\\AppData\\Roaming\\Microsoft\\FSX\\" + list.fileName;
        auto addEntry = [&](const wchar_t* name, const wchar_t* path, bool exists, ModuleKind kind) {
            LoaderEntryFacts entry = HealthyModule(name, path);
            entry.resolvedPath = std::wstring(simulator.folder) + L"\\" + path;
            entry.exists = exists;
            entry.module.kind = kind;
            facts.loaderLists[0].entries.push_back(entry);
        };
        if (draw.Chance(0.3))
            addEntry(L"Harrowmere loader", L"Modules\\loader.exe", false, ModuleKind::Dll32);
        // Rises week by week: a 64-bit bridge an add-on shop began to ship.
        if (draw.Chance(0.02 + 0.45 * lateness * lateness))
            addEntry(L"Vantor bridge", L"Modules\\VantorBridge.dll", true, ModuleKind::Image64);
        // Met only in the last seven days.
        if (day > *lastDay - 7 && draw.Chance(0.25))
            addEntry(L"Kestrel weather", L"Modules\\kwx.dll", false, ModuleKind::Dll32);
        if (draw.Chance(0.12))
            facts.drives[1].freeBytes = 300ull << 20;
        if (draw.Chance(0.08))
            facts.account = {L"admin", customer, L""};
        if (draw.Chance(0.1))
            facts.dotNet = {true, false, true, L""};
        const std::wstring title = draw.Of(titles);
        const unsigned seconds = draw.Next() % 86400;
        const bool appended = !pending.empty();
        ReportSubject subject;
        subject.platform = facts.platform;
        subject.simName = simulator.name;
        subject.simPath = facts.simPath;
        subject.titleName = title;
        subject.folders = {L"SimObjects\\Airplanes\\A"};
        subject.files = {L"Gauges\\One.dll"};
        subject.dateText = CreatedOn(day, seconds);
        subject.appDir = L"C:\\Users\\" + customer + L"\\Downloads\\Tarvik";
        desk::FactsProbes probes(facts);
        desk::TextSink sink;
        desk::NoProgress progress;
        ComposeReport(subject, appended, probes, sink, progress);
        const std::string text = EncodeReportText(sink.text, ReportEncoding::Utf8);
        // Where support filed it: a folder a ticket, a mail's attachment, or a file that got a second report.
        const int ticket = 4400 + i;
        fs::path file;
        switch (draw.Next() % 4) {
        case 0:
            file = folder / ("Ticket " + std::to_string(ticket)) / "DataReport.txt";
            break;
        case 1:
            file = folder / "mail" / ("Re_ ticket " + std::to_string(ticket) + " - DataReport.txt");
            break;
        case 2:
            file = folder / "mail" / ("#" + std::to_string(ticket) + " DataReport.txt");
            break;
        default:
            if (!appended) {
                pending = text;
                continue;
            }
            file = folder / "two reports" / ("DataReport " + std::to_string(ticket) + ".txt");
            break;
        }
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << kUtf8ByteOrderMark << pending << text;
        pending.clear();
    }
    return 0;
}
