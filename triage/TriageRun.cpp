#include "triage/TriageRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <memory>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include "triage/HtmlPage.h"
#include "triage/ReportParser.h"
#include "triage/ReportRecords.h"
#include "triage/ReportSpill.h"

namespace fs = std::filesystem;

namespace {
constexpr size_t kReadPiece = 1 << 20;

struct FoundFile {
    fs::path path;
    std::string shownPath; // as found under the path given, in UTF-8
};

std::string Utf8Path(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::FILE* OpenToRead(const fs::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// Whether a comes before b as paths compare, a folder level at a time: as text, with a separator before any
// other character. The same order as comparing the paths themselves, for paths listed from one folder, without
// taking each apart.
bool InPathOrder(const fs::path::string_type& a, const fs::path::string_type& b)
{
    const auto level = [](fs::path::value_type c) {
        return c == fs::path::preferred_separator || c == '/'
                   ? 0u
                   : static_cast<uint32_t>(static_cast<std::make_unsigned_t<fs::path::value_type>>(c)) + 1;
    };
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return level(a[i]) < level(b[i]);
    return a.size() < b.size();
}

// Every file under the inputs, each folder's in the order of their names, so that the first place of a report
// does not depend on the order a file system lists them.
std::vector<FoundFile> FindFiles(const std::vector<fs::path>& inputs, std::ostream& errors, bool& failed)
{
    std::vector<FoundFile> files;
    for (const fs::path& input : inputs) {
        std::error_code error;
        if (fs::is_directory(input, error)) {
            std::vector<FoundFile> below;
            for (fs::recursive_directory_iterator walk(input, fs::directory_options::skip_permission_denied, error),
                 end;
                 !error && walk != end; walk.increment(error)) {
                std::error_code typeError;
                if (walk->is_regular_file(typeError))
                    below.push_back({walk->path(), Utf8Path(walk->path())});
            }
            if (error) {
                errors << "tarvik-triage: could not list " << Utf8Path(input) << ": " << error.message() << "\n";
                failed = true;
            }
            std::sort(below.begin(), below.end(), [](const FoundFile& a, const FoundFile& b) {
                return InPathOrder(a.path.native(), b.path.native());
            });
            files.insert(files.end(), below.begin(), below.end());
        } else if (fs::exists(input, error)) {
            files.push_back({input, Utf8Path(input)});
        } else {
            errors << "tarvik-triage: " << Utf8Path(input) << " does not exist\n";
            failed = true;
        }
    }
    return files;
}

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
        m_pending += text;
        Written();
    }
    // What is appended here is written out in pieces: each append ends with Written().
    std::string& Pending() { return m_pending; }
    void Written()
    {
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
    Reader(unsigned index, ReportSpill& spill, std::vector<SpilledReport>& spilled)
        : m_index(index), m_spill(spill), m_spilled(spilled)
    {
    }
    void Begin(size_t file)
    {
        m_file = file;
        m_ordinal = 0;
    }
    uint64_t Reports() const { return m_ordinal; }
    void Report(TriageReport&& report, const ReportIdentity& identity) override
    {
        m_bytes.clear();
        AppendSerialized(report, m_bytes);
        const uint64_t offset = m_spill.Append(m_bytes);
        m_spilled.push_back({m_file, ++m_ordinal, identity, m_index, offset, m_bytes.size(), report.repairs.size()});
    }

private:
    unsigned m_index;
    ReportSpill& m_spill;
    std::vector<SpilledReport>& m_spilled;
    size_t m_file = 0;
    uint64_t m_ordinal = 0;
    std::string m_bytes;
};

enum class FileOutcome : unsigned char { Reports, NoReport, Unreadable };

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
    const std::vector<FoundFile> files = FindFiles(options.inputs, errors, failed);
    const unsigned readers =
        std::max(1u, std::min<unsigned>(options.threads ? options.threads : std::thread::hardware_concurrency(),
                                        static_cast<unsigned>(std::max<size_t>(files.size(), 1))));

    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    std::vector<std::unique_ptr<ReportSpill>> spills;
    std::vector<std::vector<SpilledReport>> spilled(readers);
    for (unsigned i = 0; i < readers; ++i) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        spills.push_back(std::make_unique<ReportSpill>(
            temporary / ("tarvik-triage-" + std::to_string(stamp) + "-" + std::to_string(i) + ".spill"),
            options.memoryBudget / readers));
    }

    const SentenceKinds kinds;
    std::vector<FileOutcome> outcomes(files.size(), FileOutcome::NoReport);
    std::atomic<size_t> next{0};
    auto read = [&](unsigned index) {
        Reader reader(index, *spills[index], spilled[index]);
        std::string piece(kReadPiece, '\0');
        for (size_t file = next++; file < files.size(); file = next++) {
            const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(OpenToRead(files[file].path), &std::fclose);
            if (!in) {
                outcomes[file] = FileOutcome::Unreadable;
                continue;
            }
            // The pieces are large: read straight into them, with no stream buffer between.
            std::setvbuf(in.get(), nullptr, _IONBF, 0);
            reader.Begin(file);
            ReportParser parser(kinds, reader);
            ReportLines lines(parser);
            while (const size_t read = std::fread(piece.data(), 1, piece.size(), in.get()))
                lines.Feed(std::string_view(piece.data(), read));
            lines.Finish();
            parser.Finish();
            outcomes[file] = std::ferror(in.get()) ? FileOutcome::Unreadable
                             : reader.Reports()    ? FileOutcome::Reports
                                                   : FileOutcome::NoReport;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < readers; ++i)
        threads.emplace_back(read, i);
    read(0);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::unique_ptr<ReportSpill>& spill : spills)
        if (!spill->FinishAppending()) {
            errors << "tarvik-triage: could not write the temporary file " << Utf8Path(spill->Path()) << "\n";
            return 2;
        }

    TriageSummary summary;
    for (FileOutcome outcome : outcomes)
        outcome == FileOutcome::Unreadable ? summary.AddUnreadableFile()
                                           : summary.AddFile(outcome == FileOutcome::Reports);
    for (size_t file = 0; file < files.size(); ++file)
        if (outcomes[file] == FileOutcome::Unreadable)
            errors << "tarvik-triage: could not read " << files[file].shownPath << "\n";

    // The reports in the order of their files and places; each identity once, at its first place.
    std::vector<SpilledReport> all;
    for (std::vector<SpilledReport>& share : spilled) {
        all.insert(all.end(), share.begin(), share.end());
        std::vector<SpilledReport>().swap(share);
    }
    std::sort(all.begin(), all.end(), [](const SpilledReport& a, const SpilledReport& b) {
        return a.file != b.file ? a.file < b.file : a.ordinal < b.ordinal;
    });
    struct Unique {
        size_t best;                // the copy written: the one with the most repair lines
        std::vector<size_t> copies; // indexes into all, first place first
    };
    std::vector<Unique> uniques;
    std::unordered_map<ReportIdentity, size_t, IdentityHash> byIdentity;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto [found, isNew] = byIdentity.emplace(all[i].identity, uniques.size());
        if (isNew) {
            uniques.push_back({i, {i}});
            continue;
        }
        Unique& unique = uniques[found->second];
        unique.copies.push_back(i);
        if (all[i].repairLines > all[unique.best].repairLines)
            unique.best = i;
    }
    decltype(byIdentity)().swap(byIdentity);

    // The summary, the JSON Lines and the sheet are each drawn on a thread of their own, from the reports in
    // order, each with its own reading of the spills.
    std::atomic<bool> lost{false};
    // Calls `use` with each report in order, read back with its problems or without them, and its bytes.
    auto eachReport = [&](bool withProblems,
                          const std::function<void(TriageReport&, std::string_view, const Unique&)>& use) {
        std::vector<ReportSpill::Reading> readings;
        for (const std::unique_ptr<ReportSpill>& spill : spills)
            readings.emplace_back(*spill);
        TriageReport report;
        for (const Unique& unique : uniques) {
            const SpilledReport& best = all[unique.best];
            std::string_view record;
            if (lost || !readings[best.reader].Read(best.offset, best.length, record) ||
                !Deserialize(record, report, withProblems)) {
                lost = true;
                return;
            }
            use(report, record, unique);
        }
    };
    auto placeOf = [&](size_t copy) { return ReportPlace{files[all[copy].file].shownPath, all[copy].ordinal}; };
    std::vector<std::thread> writers;
    writers.emplace_back([&] {
        // Most reports are only counted: the few the page lists are read back whole.
        eachReport(false, [&](TriageReport& report, std::string_view record, const Unique& unique) {
            if (summary.WouldList(report.date) && !Deserialize(record, report)) {
                lost = true;
                return;
            }
            summary.AddReport(report, placeOf(unique.copies.front()), unique.copies.size());
        });
    });
    Output jsonl(OpenOutput(options.jsonl, errors, failed));
    Output csv(OpenOutput(options.csv, errors, failed));
    if (jsonl)
        writers.emplace_back([&] {
            std::vector<ReportPlace> places;
            eachReport(true, [&](const TriageReport& report, std::string_view, const Unique& unique) {
                places.clear();
                for (size_t copy : unique.copies)
                    places.push_back(placeOf(copy));
                AppendJsonPlaces(places, jsonl.Pending());
                AppendJsonFields(report, jsonl.Pending());
                jsonl.Written();
            });
        });
    if (csv)
        writers.emplace_back([&] {
            csv.Write(CsvHeader());
            eachReport(true, [&](const TriageReport& report, std::string_view, const Unique& unique) {
                AppendCsvRows(report, placeOf(unique.copies.front()), csv.Pending());
                csv.Written();
            });
        });
    for (std::thread& writer : writers)
        writer.join();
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
