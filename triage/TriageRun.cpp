#include "triage/TriageRun.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <mutex>
#include <numeric>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "triage/DeskFiles.h"
#include "triage/FileBytes.h"
#include "triage/HtmlPage.h"
#include "triage/OutputFile.h"
#include "triage/OutputPlaces.h"
#include "triage/ReportParser.h"
#include "triage/ReportRecords.h"
#include "triage/ReportSpill.h"
#include "triage/TicketKey.h"
#include "triage/OutsideText.h"

namespace fs = std::filesystem;

namespace {
constexpr size_t kReadPiece = 1 << 20;

// A report waiting in its reader's spill until every file is read.
struct SpilledReport {
    size_t file = 0;
    uint64_t ordinal = 0;
    ReportIdentity identity;
    unsigned reader = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
    size_t repairLines = 0;
    long long day = kNoDay; // the report's day, for the period before any report is read back
    static constexpr long long kNoDay = std::numeric_limits<long long>::min();
};

// One reader's share: files taken in turn, their reports spilled as they end.
class Reader : public ParsedReports {
public:
    Reader(unsigned index, ReportSpill& spill, std::deque<SpilledReport>& spilled)
        : m_index(index), m_spill(spill), m_spilled(spilled)
    {
    }
    void Begin(size_t file)
    {
        m_file = file;
        m_ordinal = 0;
    }
    uint64_t Reports() const { return m_ordinal; }
    void Report(const TriageReport& report, const ReportIdentity& identity) override
    {
        m_bytes.clear();
        AppendSerialized(report, m_bytes);
        const uint64_t offset = m_spill.Append(m_bytes);
        m_spilled.push_back({m_file, ++m_ordinal, identity, m_index, offset, m_bytes.size(), report.repairs.size(),
                             report.date ? report.date->day : SpilledReport::kNoDay});
    }

private:
    unsigned m_index;
    ReportSpill& m_spill;
    std::deque<SpilledReport>& m_spilled;
    size_t m_file = 0;
    uint64_t m_ordinal = 0;
    std::string m_bytes;
};

enum class FileOutcome : unsigned char { Reports, NoReport, Unreadable };

// Adds a reader's count of lines cut to the run's when the reader ends.
class ScopedAdd {
public:
    ScopedAdd(std::atomic<uint64_t>& total, const ReportLines& lines) : m_total(total), m_lines(lines) {}
    ~ScopedAdd() { m_total += m_lines.LinesCut(); }
    ScopedAdd(const ScopedAdd&) = delete;
    ScopedAdd& operator=(const ScopedAdd&) = delete;

private:
    std::atomic<uint64_t>& m_total;
    const ReportLines& m_lines;
};

// The identity's first half is already well mixed.
struct IdentityHash {
    size_t operator()(const ReportIdentity& identity) const { return static_cast<size_t>(identity.first); }
};

} // namespace

bool ReadTriageArguments(const std::vector<fs::path>& arguments, TriageOptions& options, std::ostream& errors)
{
    std::string wrong;
    bool pathsOnly = false;
    for (size_t i = 0; i < arguments.size() && wrong.empty(); ++i) {
        const fs::path& argument = arguments[i];
        const std::string text = Utf8Path(argument);
        if (pathsOnly || !text.starts_with("--")) {
            options.inputs.push_back(argument);
            continue;
        }
        if (text == "--") {
            pathsOnly = true;
            continue;
        }
        std::optional<fs::path>* value = text == "--jsonl"  ? &options.jsonl
                                         : text == "--csv"  ? &options.csv
                                         : text == "--html" ? &options.html
                                         : text == "--temp" ? &options.temp
                                                            : nullptr;
        std::optional<long long>* day = text == "--since" ? &options.since : text == "--until" ? &options.until : nullptr;
        if (!value && !day && text != "--threads" && text != "--ticket") {
            wrong = "unknown option " + TerminalText(text);
        } else if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
            wrong = text + " needs a value";
        } else if ((value && *value) || (day && *day) || (text == "--ticket" && options.ticketPattern)) {
            wrong = text + " given twice";
        } else if (value) {
            *value = arguments[++i];
        } else if (day) {
            const std::string date = Utf8Path(arguments[++i]);
            *day = ReadIsoDay(date);
            if (!*day)
                wrong = text + " takes a day as YYYY-MM-DD (2026-06-22), not " + TerminalText(date);
        } else if (text == "--ticket") {
            options.ticketPattern = Utf8Path(arguments[++i]);
            std::string why;
            if (!TicketKey().SetPattern(*options.ticketPattern, why))
                wrong = "--ticket takes a regular expression with a group around the key, not " +
                        TerminalText(*options.ticketPattern) + ": " + TerminalText(why);
        } else {
            const std::string count = Utf8Path(arguments[++i]);
            unsigned threads = 0;
            const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), threads);
            if (error != std::errc() || end != count.data() + count.size() || threads == 0 || threads > 256)
                wrong = "--threads takes a number from 1 to 256, not " + TerminalText(count);
            options.threads = threads;
        }
    }
    if (wrong.empty() && options.since && options.until && *options.since > *options.until)
        wrong = "--since " + IsoDayText(*options.since) + " comes after --until " + IsoDayText(*options.until);
    if (wrong.empty() && options.inputs.empty())
        wrong = "no file or folder to read";
    if (wrong.empty())
        return true;
    errors << "tarvik-triage: " << wrong << "\n"
           << "usage: tarvik-triage [--jsonl FILE] [--csv FILE] [--html FILE] [--since DATE] [--until DATE]\n"
              "                     [--ticket REGEX] [--temp DIR] [--threads N] [--] PATH...\n"
              "Reads every DataReport.txt in the files and folders given (folders with everything below them)\n"
              "and prints what they add up to. --since and --until choose the reports of those days (YYYY-MM-DD,\n"
              "both included); --ticket reads a report's ticket from its path by the regular expression's first\n"
              "group. An output never replaces a file it did not write.\n"
              "Exit status: 0 every input read, 1 some input not read, 2 command line refused, 3 an output failed.\n";
    return false;
}

int RunTriage(const TriageOptions& options, std::ostream& out, std::ostream& errors)
{
    const unsigned readers = std::max(1u, options.threads ? options.threads : std::thread::hardware_concurrency());

    // Every place written is settled before anything is read.
    fs::path temporary;
    if (!ChooseSpillFolder(options.temp, options.inputs, temporary, errors))
        return kTriageBadCommandLine;
    std::vector<fs::path> outputPlaces;
    for (const std::optional<fs::path>* output : {&options.jsonl, &options.csv, &options.html})
        if (*output)
            outputPlaces.push_back(**output);
    if (!OutputsMayBeWritten(options.inputs, outputPlaces, errors))
        return kTriageBadCommandLine;
    OutputFile jsonl, csv, html;
    for (const auto& [place, output] : {std::pair{&options.jsonl, &jsonl}, {&options.csv, &csv}, {&options.html, &html}}) {
        std::string why;
        if (*place && !output->Begin(**place, why)) {
            errors << "tarvik-triage: could not write " << TerminalPath(**place) << ": " << why << "\n";
            return kTriageOutputFailed;
        }
    }

    std::vector<std::unique_ptr<ReportSpill>> spills;
    // Each reader's reports, in a deque: it grows without moving what it holds.
    std::vector<std::deque<SpilledReport>> spilled(readers);
    const auto run = std::to_string(std::random_device()()) + "-" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned i = 0; i < readers; ++i)
        spills.push_back(std::make_unique<ReportSpill>(
            temporary / ("tarvik-triage-" + run + "-" + std::to_string(i) + ".spill"), options.memoryBudget / readers));

    // The walk runs beside the readers, which take each file as it is found.
    DeskFiles desk;
    std::ostringstream walkErrors;
    std::thread walker([&] { desk.Walk(options.inputs, walkErrors); });
    const SentenceKinds kinds;
    std::atomic<uint64_t> linesCut{0};
    // Each reader's files by their number in the walk, and what each held.
    std::vector<std::vector<std::pair<size_t, FileOutcome>>> outcomesRead(readers);
    auto read = [&](unsigned index) {
        Reader reader(index, *spills[index], spilled[index]);
        // Not filled beforehand: only the bytes a file needs are touched.
        const std::unique_ptr<char[]> piece(new char[kReadPiece]);
        size_t file = 0;
        const fs::path* path = nullptr;
        // One parser and one line reader serve every file of this reader, their memory kept from file to file.
        ReportParser parser(kinds, reader);
        ReportLines lines(parser);
        const ScopedAdd cut(linesCut, lines);
        while (desk.Take(file, path)) {
            FileBytes in(*path);
            if (!in.IsOpen()) {
                outcomesRead[index].emplace_back(file, FileOutcome::Unreadable);
                continue;
            }
            reader.Begin(file);
            while (const size_t read = in.Read(piece.get(), kReadPiece))
                lines.Feed(std::string_view(piece.get(), read));
            lines.Finish();
            parser.Finish();
            outcomesRead[index].emplace_back(file, in.Failed()         ? FileOutcome::Unreadable
                                                   : reader.Reports() ? FileOutcome::Reports
                                                                      : FileOutcome::NoReport);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < readers; ++i)
        threads.emplace_back(read, i);
    read(0);
    for (std::thread& thread : threads)
        thread.join();
    walker.join();
    errors << walkErrors.str();
    for (const std::unique_ptr<ReportSpill>& spill : spills)
        if (!spill->FinishAppending()) {
            errors << "tarvik-triage: could not write the temporary file " << TerminalPath(spill->Path())
                   << ": name a folder with room with --temp DIR\n";
            return kTriageOutputFailed;
        }

    // From here on files are known by their place in order.
    std::vector<FileOutcome> outcomes(desk.Count(), FileOutcome::NoReport);
    for (const auto& share : outcomesRead)
        for (const auto& [file, outcome] : share)
            outcomes[desk.PlaceOf(file)] = outcome;
    for (std::deque<SpilledReport>& share : spilled)
        for (SpilledReport& report : share)
            report.file = desk.PlaceOf(report.file);

    TriageSummary summary;
    summary.AddLinesCut(linesCut);
    summary.AddUnlistedFolders(desk.FoldersNotListed());
    for (uint64_t i = 0; i < desk.InputsNotRead(); ++i)
        summary.AddUnreadableFile();
    bool inputNotRead = desk.InputsNotRead() > 0 || desk.FoldersNotListed() > 0;
    for (FileOutcome outcome : outcomes)
        outcome == FileOutcome::Unreadable ? summary.AddUnreadableFile()
                                           : summary.AddFile(outcome == FileOutcome::Reports);
    for (size_t file = 0; file < desk.Count(); ++file)
        if (outcomes[file] == FileOutcome::Unreadable) {
            errors << "tarvik-triage: could not read " << TerminalText(desk.ShownPath(file)) << "\n";
            inputNotRead = true;
        }

    // The reports in the order of their files and places. A reader reads a file whole, so each file's reports
    // stand in order in its reader's share: each is put in place by its file's alone.
    std::vector<size_t> nextOfFile(desk.Count() + 1, 0);
    for (const std::deque<SpilledReport>& share : spilled)
        for (const SpilledReport& report : share)
            ++nextOfFile[report.file + 1];
    std::partial_sum(nextOfFile.begin(), nextOfFile.end(), nextOfFile.begin());
    std::vector<SpilledReport> all(nextOfFile.back());
    for (std::deque<SpilledReport>& share : spilled) {
        for (const SpilledReport& report : share)
            all[nextOfFile[report.file]++] = report;
        std::deque<SpilledReport>().swap(share);
    }
    // Each identity once, at its first place, its copies linked in order.
    constexpr size_t kNone = ~size_t{0};
    struct Unique {
        size_t best;   // the copy written: the first with the most repair lines
        size_t first;  // indexes into all
        size_t last;
        size_t copies;
    };
    std::vector<Unique> uniques;
    uniques.reserve(all.size());
    std::vector<size_t> nextCopy(all.size(), kNone);
    std::unordered_map<ReportIdentity, size_t, IdentityHash> byIdentity(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const auto [found, isNew] = byIdentity.emplace(all[i].identity, uniques.size());
        if (isNew) {
            uniques.push_back({i, i, i, 1});
            continue;
        }
        Unique& unique = uniques[found->second];
        nextCopy[unique.last] = i;
        unique.last = i;
        ++unique.copies;
        if (all[i].repairLines > all[unique.best].repairLines)
            unique.best = i;
    }
    decltype(byIdentity)().swap(byIdentity);

    // The period, known before any report is read back: the days chosen, or the last 7 up to the newest report's.
    long long newest = SpilledReport::kNoDay;
    long long oldest = std::numeric_limits<long long>::max();
    for (const Unique& unique : uniques)
        if (const long long day = all[unique.first].day; day != SpilledReport::kNoDay) {
            newest = std::max(newest, day);
            oldest = std::min(oldest, day);
        }
    TriagePeriod period;
    period.chosen = options.since || options.until;
    if (period.chosen) {
        period.last = options.until ? *options.until : std::max(newest, *options.since);
        period.first = options.since ? *options.since : std::min(oldest, period.last);
    } else if (newest != SpilledReport::kNoDay) {
        period.last = newest;
        period.first = newest - 6;
    }
    summary.SetPeriod(period);
    const auto chosen = [&](long long day) {
        return !period.chosen || (day != SpilledReport::kNoDay && period.Holds(day));
    };
    TicketKey tickets;
    if (options.ticketPattern) {
        std::string why;
        tickets.SetPattern(*options.ticketPattern, why);
    }

    std::atomic<bool> lost{false};

    // The reports are read back in blocks, each block by whichever worker takes it: the worker makes the block's
    // JSON Lines and sheet rows; here the blocks are taken in order, their reports added to the summary and their
    // text written. Workers run at most kBlocksAhead blocks ahead of this, each block in the slot of the one that
    // many before it, so that memory is reused rather than asked for again.
    struct Block {
        std::vector<TriageReport> reports;
        std::vector<std::vector<SignatureGroup>> groups; // each report's, pointing into reports
        std::string json;
        std::string csv;
        bool made = false;
    };
    constexpr size_t kBlockReports = 128;
    constexpr size_t kBlockBytes = size_t{1} << 20;
    constexpr size_t kBlocksAhead = 4;
    // A block ends at 128 reports or at a megabyte of them as kept, so that the text waiting to be written stays
    // bounded however large the reports are.
    std::vector<size_t> blockStarts;
    for (size_t i = 0, bytes = kBlockBytes; i < uniques.size(); ++i) {
        if (bytes >= kBlockBytes || i - blockStarts.back() == kBlockReports) {
            blockStarts.push_back(i);
            bytes = 0;
        }
        bytes += static_cast<size_t>(all[uniques[i].best].length);
    }
    const size_t blockCount = blockStarts.size();
    blockStarts.push_back(uniques.size());
    std::vector<Block> slots(kBlocksAhead);
    std::mutex blockMutex;
    std::condition_variable blockChanged;
    size_t nextBlock = 0;
    size_t writtenBlocks = 0;
    auto makeBlocks = [&] {
        std::vector<ReportSpill::Reading> readings;
        readings.reserve(spills.size());
        for (const std::unique_ptr<ReportSpill>& spill : spills)
            readings.emplace_back(*spill);
        std::vector<ReportPlace> places;
        std::vector<size_t> scratch;
        // Reports of one file follow each other and share its ticket.
        std::string ticketPath = "\n";
        std::string ticket;
        for (;;) {
            size_t taken = 0;
            {
                std::unique_lock<std::mutex> lock(blockMutex);
                blockChanged.wait(lock, [&] {
                    return nextBlock == blockCount || nextBlock < writtenBlocks + kBlocksAhead;
                });
                if (nextBlock == blockCount)
                    return;
                taken = nextBlock++;
            }
            Block& block = slots[taken % kBlocksAhead];
            const size_t begin = blockStarts[taken];
            const size_t end = blockStarts[taken + 1];
            block.reports.resize(end - begin);
            block.groups.resize(end - begin);
            block.json.clear();
            block.csv.clear();
            for (size_t i = begin; i < end && !lost; ++i) {
                const Unique& unique = uniques[i];
                const SpilledReport& best = all[unique.best];
                TriageReport& report = block.reports[i - begin];
                std::string_view record;
                if (!readings[best.reader].Read(best.offset, best.length, record) || !Deserialize(record, report)) {
                    lost = true;
                    break;
                }
                // Every place of the report, each kept from report to report with its memory.
                places.resize(unique.copies);
                for (size_t copy = unique.first, place = 0; copy != kNone; copy = nextCopy[copy], ++place) {
                    places[place].path.assign(desk.ShownPath(all[copy].file));
                    places[place].report = all[copy].ordinal;
                }
                GroupBySignature(report, block.groups[i - begin], scratch);
                if (!chosen(all[unique.first].day) || (!jsonl && !csv))
                    continue;
                if (places.front().path != ticketPath) {
                    ticketPath = places.front().path;
                    ticket = tickets.Of(ticketPath);
                }
                if (jsonl) {
                    AppendJsonPlaces(places, ticket, block.json);
                    AppendJsonFields(report, block.json);
                }
                if (csv)
                    AppendCsvRows(report, places.front(), ticket, block.groups[i - begin], block.csv);
            }
            {
                const std::lock_guard<std::mutex> lock(blockMutex);
                block.made = true;
            }
            blockChanged.notify_all();
        }
    };
    std::vector<std::thread> makers;
    for (unsigned i = 0; i < readers && blockCount > 0; ++i)
        makers.emplace_back(makeBlocks);
    if (csv)
        csv.Write(CsvHeader());
    HtmlPage page;
    std::string pageText;
    if (html)
        html.Write(page.Begin());
    ReportPlace first;
    for (size_t i = 0; i < blockCount && !lost; ++i) {
        Block& block = slots[i % kBlocksAhead];
        {
            std::unique_lock<std::mutex> lock(blockMutex);
            blockChanged.wait(lock, [&] { return block.made; });
            block.made = false;
        }
        for (size_t k = 0; k < block.reports.size() && !lost; ++k) {
            const Unique& unique = uniques[blockStarts[i] + k];
            first.path.assign(desk.ShownPath(all[unique.first].file));
            first.report = all[unique.first].ordinal;
            summary.AddReport(block.reports[k], block.groups[k], first, unique.copies);
            if (html)
                page.AddReport(block.reports[k], block.groups[k], pageText);
        }
        jsonl.Write(block.json);
        csv.Write(block.csv);
        html.Write(pageText);
        pageText.clear();
        {
            const std::lock_guard<std::mutex> lock(blockMutex);
            writtenBlocks = i + 1;
        }
        blockChanged.notify_all();
    }
    {
        // A worker that lost a report stops the others waiting for the writing.
        const std::lock_guard<std::mutex> lock(blockMutex);
        writtenBlocks = blockCount;
        nextBlock = lost ? blockCount : nextBlock;
    }
    blockChanged.notify_all();
    for (std::thread& maker : makers)
        maker.join();
    if (lost) {
        errors << "tarvik-triage: the temporary file lost a report: nothing was written\n";
        return kTriageOutputFailed;
    }
    if (html)
        html.Write(page.End(summary));
    // The summary before the files are put in place: a run stopped here leaves every output's place as it was.
    bool outputFailed = false;
    summary.WriteTerminal(out);
    if (!out.flush()) {
        errors << "tarvik-triage: could not write the summary to the standard output\n";
        outputFailed = true;
    }
    for (OutputFile* output : {&jsonl, &csv, &html}) {
        std::string why;
        if (*output && !output->Commit(why)) {
            errors << "tarvik-triage: could not write " << TerminalPath(output->Path()) << ": " << why
                   << "; what stood there is kept\n";
            outputFailed = true;
        }
    }
    return outputFailed ? kTriageOutputFailed : inputNotRead ? kTriageInputNotRead : kTriageAllRead;
}
