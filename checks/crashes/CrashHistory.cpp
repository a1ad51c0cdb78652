#include "checks/crashes/CrashHistory.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <unordered_set>

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "core/Paths.h"
#include "core/TextFormat.h"

namespace {
constexpr uint64_t kMinutesPerDay = 1440;
constexpr uint64_t kFileTimeStepsPerMinute = 10'000'000ull * 60;
constexpr uint64_t kFileTimeStepsPerDay = kFileTimeStepsPerMinute * kMinutesPerDay;
constexpr size_t kModulesShown = 10;
constexpr size_t kUnreadableShown = 5;

// A report of the program with the time it is placed at.
struct PlacedReport {
    const CrashReportFacts* facts;
    uint64_t time;
};

struct History {
    std::vector<PlacedReport> newestFirst; // the program's reports in the window
    size_t withoutTime = 0;                // the program's reports that cannot be placed in it
    std::vector<const CrashReportFacts*> unreadable;
};

// By what Windows writes the same in every display language: the signature's first value, AppPath,
// NsAppName and the end of TargetAppId. Any one of them naming the program is enough, as older Windows
// writes only some of them.
bool IsReportOf(const WerReportFacts& report, const std::wstring& foldedProgram)
{
    const std::wstring names[] = {report.applicationName, FileNameOf(report.appPath), report.nsAppName,
                                  report.targetAppName};
    return std::any_of(std::begin(names), std::end(names),
                       [&](const std::wstring& name) { return !name.empty() && FoldCase(name) == foldedProgram; });
}

History ReadHistory(const CrashHistoryFacts& facts, const std::wstring& programFile)
{
    const std::wstring program = FoldCase(FileNameOf(programFile));
    const uint64_t window = kCrashHistoryDays * kFileTimeStepsPerDay;
    const uint64_t windowStart = facts.nowFileTime > window ? facts.nowFileTime - window : 0;
    History history;
    // One event found twice (in the machine's and the user's folders) counts once: two events of one
    // program are never written at the same 100 nanoseconds.
    std::unordered_set<std::wstring> events;
    for (const CrashReportFacts& report : facts.reports) {
        // An unreadable report may be the program's or not (its folder name may be cut short); it is
        // named so that support can look, unless its folder is older than the window.
        if (!report.readError.empty()) {
            if (!report.folderTimeKnown || report.folderTime >= windowStart)
                history.unreadable.push_back(&report);
            continue;
        }
        if (!IsReportOf(report.report, program))
            continue;
        if (!report.report.eventTimeKnown && !report.folderTimeKnown) {
            ++history.withoutTime;
            continue;
        }
        const uint64_t time = report.report.eventTimeKnown ? report.report.eventTime : report.folderTime;
        if (time < windowStart)
            continue;
        if (report.report.eventTimeKnown &&
            !events.insert(std::to_wstring(time) + L"|" + FoldCase(report.report.eventType)).second)
            continue;
        history.newestFirst.push_back({&report, time});
    }
    std::stable_sort(history.newestFirst.begin(), history.newestFirst.end(),
                     [](const PlacedReport& a, const PlacedReport& b) { return a.time > b.time; });
    return history;
}

struct ModuleCrashes {
    std::wstring name;   // as the newest of its crashes wrote it
    std::wstring folded; // FoldCase of the name
    size_t count = 0;
    std::wstring path; // where the newest crash that tells it had loaded it from
};

// The program's crashes (not hangs) by faulting module, in the order of each module's newest crash.
std::vector<ModuleCrashes> CrashesByModule(const History& history)
{
    std::vector<ModuleCrashes> modules;
    std::unordered_map<std::wstring, size_t> indexOf;
    for (const PlacedReport& placed : history.newestFirst) {
        const WerReportFacts& report = placed.facts->report;
        if (report.hang || report.faultModuleName.empty())
            continue;
        std::wstring folded = FoldCase(report.faultModuleName);
        const auto [entry, added] = indexOf.emplace(folded, modules.size());
        if (added)
            modules.push_back({report.faultModuleName, std::move(folded), 0, {}});
        ModuleCrashes& module = modules[entry->second];
        ++module.count;
        if (module.path.empty())
            module.path = report.faultModulePath;
    }
    return modules;
}

std::wstring WithBackslashes(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// The folder below the simulator folder that a module was loaded from, relative to it; empty for a
// module of the simulator's own folder or its Gauges folder, one from elsewhere, or one whose path is not
// known.
std::wstring AddonFolder(const std::wstring& modulePath, const std::wstring& simPath)
{
    const std::wstring path = WithBackslashes(modulePath);
    std::wstring folder = WithBackslashes(simPath);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    if (folder.empty() || path.size() <= folder.size() + 1 || !IsUnderFolder(path, folder))
        return {};
    std::wstring below = FolderOfPath(path.substr(folder.size() + 1));
    // The simulator's own gauges live in its Gauges folder beside add-on ones: a module there is an add-on's
    // only where the owners say so.
    if (FoldCase(below) == L"GAUGES")
        return {};
    return below;
}

std::wstring OwnerOf(const ModuleCrashes& module, const std::wstring& simPath, const CrashOwners& owners)
{
    const auto owner = owners.find(module.folded);
    if (owner != owners.end() && !owner->second.empty())
        return owner->second;
    return AddonFolder(module.path, simPath);
}

std::wstring TwoDigits(unsigned value)
{
    return {static_cast<wchar_t>(L'0' + value / 10 % 10), static_cast<wchar_t>(L'0' + value % 10)};
}

// "YYYY-MM-DD HH:MM" of a FILETIME, in UTC.
std::wstring UtcMinute(uint64_t fileTime)
{
    using namespace std::chrono;
    // FILETIME counts from 1601-01-01, the first day of a 400-year cycle of the Gregorian calendar.
    constexpr sys_days kFileTimeEpoch = year{1601} / January / 1;
    const uint64_t minutes = fileTime / kFileTimeStepsPerMinute;
    const year_month_day date{kFileTimeEpoch + days{static_cast<days::rep>(minutes / kMinutesPerDay)}};
    const unsigned minuteOfDay = static_cast<unsigned>(minutes % kMinutesPerDay);
    return FormatText(L"%d-%s-%s %s:%s",
                      {static_cast<long long>(static_cast<int>(date.year())),
                       TwoDigits(static_cast<unsigned>(date.month())), TwoDigits(static_cast<unsigned>(date.day())),
                       TwoDigits(minuteOfDay / 60), TwoDigits(minuteOfDay % 60)});
}

std::wstring ReportLine(const PlacedReport& placed)
{
    const WerReportFacts& report = placed.facts->report;
    std::wstring line = L"  " + UtcMinute(placed.time) + L" ";
    if (report.hang)
        return line + L"hang";
    line +=
        L"crash in " + (report.faultModuleName.empty() ? std::wstring(L"an unknown module") : report.faultModuleName);
    if (!report.faultModuleVersion.empty())
        line += L" " + report.faultModuleVersion;
    if (!report.exceptionCode.empty())
        line += L", exception " + report.exceptionCode;
    return line;
}

void DescribeHistory(const CrashHistoryFacts& facts, const History& history, const std::vector<ModuleCrashes>& byCount,
                     std::vector<std::wstring>& d)
{
    if (history.newestFirst.empty() && history.withoutTime == 0 && history.unreadable.empty())
        d.push_back(L"  none recorded");
    const size_t shown = std::min(history.newestFirst.size(), kCrashLinesShown);
    for (size_t i = 0; i < shown; ++i)
        d.push_back(ReportLine(history.newestFirst[i]));
    if (history.newestFirst.size() > shown)
        d.push_back(FormatText(L"  ... and %d more", {static_cast<long long>(history.newestFirst.size() - shown)}));
    for (size_t i = 0; i < byCount.size() && i < kModulesShown; ++i)
        d.push_back(FormatText(L"  %s: %d", {QuotedValue(byCount[i].name), static_cast<long long>(byCount[i].count)}));
    if (byCount.size() > kModulesShown)
        d.push_back(FormatText(L"  ... and %d more modules", {static_cast<long long>(byCount.size() - kModulesShown)}));
    if (history.withoutTime > 0)
        d.push_back(
            FormatText(L"  %d %s no time and %s left out", {static_cast<long long>(history.withoutTime),
                                                            history.withoutTime == 1 ? L"report has" : L"reports have",
                                                            history.withoutTime == 1 ? L"is" : L"are"}));
    for (size_t i = 0; i < history.unreadable.size() && i < kUnreadableShown; ++i)
        d.push_back(FormatText(L"  Could not read %s\\Report.wer: %s",
                               {QuotedValue(history.unreadable[i]->folder), history.unreadable[i]->readError}));
    if (history.unreadable.size() > kUnreadableShown)
        d.push_back(FormatText(L"  ... and %d more reports that could not be read",
                               {static_cast<long long>(history.unreadable.size() - kUnreadableShown)}));
    if (facts.foldersLeftOut > 0)
        d.push_back(FormatText(L"  %d older report %s not read",
                               {static_cast<long long>(facts.foldersLeftOut),
                                facts.foldersLeftOut == 1 ? L"folder was" : L"folders were"}));
}
} // namespace

std::vector<std::wstring> CrashedModules(const CrashHistoryFacts& facts, const std::wstring& programFile)
{
    std::vector<std::wstring> modules;
    for (ModuleCrashes& module : CrashesByModule(ReadHistory(facts, programFile)))
        modules.push_back(std::move(module.folded));
    return modules;
}

void CheckCrashHistory(const CrashHistoryFacts& facts, const std::wstring& programFile, const std::wstring& simPath,
                       const CrashOwners& owners, SupportFindings& findings)
{
    const std::wstring program = programFile.empty() ? L"the simulator" : FileNameOf(programFile);
    std::vector<std::wstring>& d = findings.details;
    d.push_back(FormatText(L"Crashes and hangs of %s in the last %d days, times in UTC:",
                           {program, static_cast<long long>(kCrashHistoryDays)}));
    if (!facts.recorded) {
        d.push_back(L"  not recorded on this Windows");
    } else {
        const History history = ReadHistory(facts, programFile);
        std::vector<ModuleCrashes> byCount = CrashesByModule(history);
        std::stable_sort(byCount.begin(), byCount.end(),
                         [](const ModuleCrashes& a, const ModuleCrashes& b) { return a.count > b.count; });
        DescribeHistory(facts, history, byCount, d);
        for (const ModuleCrashes& module : byCount) {
            const std::wstring owner = OwnerOf(module, simPath, owners);
            if (owner.empty())
                continue;
            findings.problems.Add(ProblemKind::AddonCrashes,
                                  FormatText(ProblemPattern(ProblemSentence::AddonCrashes),
                                             {program, static_cast<long long>(module.count),
                                              module.count == 1 ? L"time" : L"times", module.name, owner}));
        }
    }
    for (const std::wstring& error : facts.searchErrors)
        d.push_back(L"  Could not search " + error);
    d.push_back(L"");
}
