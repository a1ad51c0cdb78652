#include "triage/TriageRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <numeric>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "triage/DeskFiles.h"
#include "triage/FileBytes.h"
#include "triage/HtmlPage.h"
#include "triage/ReportParser.h"
#include "triage/ReportRecords.h"
#include "triage/ReportSpill.h"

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
};

// An output file written in pieces rather than a call a report.
class Output {
public:
    explicit Output(std::unique_ptr<std::ofstream> file) : m_file(std::move(file)) {}
    explicit operator bool() const { return m_file != nullptr; }
    void Write(std::string_view text)
    {
        // A large text goes out whole, without a copy.
        if (text.size() >= kPiece / 4) {
            Flush();
            if (m_file)
                m_file->write(text.data(), static_cast<std::streamsize>(text.size()));
            return;
        }
        m_pending += text;
        if (m_pending.size() >= kPiece)
            Flush();
    }
    bool Finish()
    {
        Flush();
        return !m_file || static_cast<bool>(m_file->flush());
    }

private:
    static constexpr size_t kPiece = 1 << 20;
    void Flush()
    {
        if (m_file && !m_pending.empty())
            m_file->write(m_pending.data(), static_cast<std::streamsize>(m_pending.size()));
        m_pending.clear();
    }

    std::unique_ptr<std::ofstream> m_file;
    std::string m_pending;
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
        m_spilled.push_back({m_file, ++m_ordinal, identity, m_index, offset, m_bytes.size(), report.repairs.size()});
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

// The identity's first half is already well mixed.
struct IdentityHash {
    size_t operator()(const ReportIdentity& identity) const { return static_cast<size_t>(identity.first); }
};

std::unique_ptr<std::ofstream> OpenOutput(const std::optional<fs::path>& path, std::ostream& errors, bool& failed)
{
    if (!path)
        return nullptr;
    auto file = std::make_unique<std::ofstream>(*path, std::ios::binary | std::ios::trunc);
    if (!*file) {
        errors << "tarvik-triage: could not write " << Utf8Path(*path) << "\n";
        failed = true;
        return nullptr;
    }
    return file;
}
} // namespace

bool ReadTriageArguments(const std::vector<fs::path>& arguments, TriageOptions& options, std::ostream& errors)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const fs::path& argument = arguments[i];
        std::optional<fs::path>* output = argument == "--jsonl"  ? &options.jsonl
                                          : argument == "--csv"  ? &options.csv
                                          : argument == "--html" ? &options.html
                                                                 : nullptr;
        if ((output || argument == "--threads") && i + 1 < arguments.size()) {
            if (output) {
                *output = arguments[++i];
                continue;
            }
            const std::string count = Utf8Path(arguments[++i]);
            options.threads = static_cast<unsigned>(std::strtoul(count.c_str(), nullptr, 10));
            continue;
        }
        if (output || argument == "--threads" || Utf8Path(argument).starts_with("--")) {
            options.inputs.clear();
            break;
        }
        options.inputs.push_back(argument);
    }
    if (options.inputs.empty()) {
        errors << "usage: tarvik-triage [--jsonl FILE] [--csv FILE] [--html FILE] PATH...\n"
                  "Reads every DataReport.txt in the files and folders given (folders with everything below them)\n"
                  "and prints what they add up to.\n";
        return false;
    }
    return true;
}

int RunTriage(const TriageOptions& options, std::ostream& out, std::ostream& errors)
{
    bool failed = false;
    const unsigned readers = std::max(1u, options.threads ? options.threads : std::thread::hardware_concurrency());

    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    std::vector<std::unique_ptr<ReportSpill>> spills;
    // Each reader's reports, in a deque: it grows without moving what it holds.
    std::vector<std::deque<SpilledReport>> spilled(readers);
    for (unsigned i = 0; i < readers; ++i) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        spills.push_back(std::make_unique<ReportSpill>(
            temporary / ("tarvik-triage-" + std::to_string(stamp) + "-" + std::to_string(i) + ".spill"),
            options.memoryBudget / readers));
    }

    // The walk runs beside the readers, which take each file as it is found.
    DeskFiles desk;
    std::ostringstream walkErrors;
    std::thread walker([&] { failed = !desk.Walk(options.inputs, walkErrors); });
    const SentenceKinds kinds;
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
            errors << "tarvik-triage: could not write the temporary file " << Utf8Path(spill->Path()) << "\n";
            return 2;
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
    for (FileOutcome outcome : outcomes)
        outcome == FileOutcome::Unreadable ? summary.AddUnreadableFile()
                                           : summary.AddFile(outcome == FileOutcome::Reports);
    for (size_t file = 0; file < desk.Count(); ++file)
        if (outcomes[file] == FileOutcome::Unreadable)
            errors << "tarvik-triage: could not read " << desk.ShownPath(file) << "\n";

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

    std::atomic<bool> lost{false};

    // The reports are read back in blocks, each block by whichever worker takes it: the worker makes the block's
    // JSON Lines and sheet rows; here the blocks are taken in order, their reports added to the summary and their
    // text written. Workers run at most kBlocksAhead blocks ahead of this, each block in the slot of the one that
    // many before it, so that memory is reused rather than asked for again.
    Output jsonl(OpenOutput(options.jsonl, errors, failed));
    Output csv(OpenOutput(options.csv, errors, failed));
    struct Block {
        std::vector<TriageReport> reports;
        std::string json;
        std::string csv;
        bool made = false;
    };
    constexpr size_t kBlockReports = 128;
    constexpr size_t kBlocksAhead = 4;
    const size_t blockCount = (uniques.size() + kBlockReports - 1) / kBlockReports;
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
            const size_t begin = taken * kBlockReports;
            const size_t end = std::min(uniques.size(), begin + kBlockReports);
            block.reports.resize(end - begin);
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
                if (jsonl) {
                    AppendJsonPlaces(places, block.json);
                    AppendJsonFields(report, block.json);
                }
                if (csv)
                    AppendCsvRows(report, places.front(), block.csv);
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
    ReportPlace first;
    for (size_t i = 0; i < blockCount && !lost; ++i) {
        Block& block = slots[i % kBlocksAhead];
        {
            std::unique_lock<std::mutex> lock(blockMutex);
            blockChanged.wait(lock, [&] { return block.made; });
            block.made = false;
        }
        for (size_t k = 0; k < block.reports.size() && !lost; ++k) {
            const Unique& unique = uniques[i * kBlockReports + k];
            first.path.assign(desk.ShownPath(all[unique.first].file));
            first.report = all[unique.first].ordinal;
            summary.AddReport(block.reports[k], first, unique.copies);
        }
        jsonl.Write(block.json);
        csv.Write(block.csv);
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
        errors << "tarvik-triage: the temporary file lost a report\n";
        return 2;
    }
    if (auto html = OpenOutput(options.html, errors, failed))
        *html << HtmlPage(summary);
    for (Output* output : {&jsonl, &csv})
        if (!output->Finish()) {
            errors << "tarvik-triage: could not finish writing an output file\n";
            failed = true;
        }
    summary.WriteTerminal(out);
    return failed ? 1 : 0;
}
