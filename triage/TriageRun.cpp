#include "triage/TriageRun.h"

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <memory>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "triage/HtmlPage.h"
#include "triage/ReportParser.h"
#include "triage/ReportRecords.h"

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
            std::sort(below.begin(), below.end(),
                      [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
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

// A report waiting on disk in its reader's spill file: the report itself, then its JSON line's fields and its
// sheet rows' ends, written by the reader so that both processors share the work of writing them.
struct SpilledReport {
    size_t file = 0;
    uint64_t ordinal = 0;
    ReportIdentity identity;
    unsigned reader = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
    uint64_t reportLength = 0;
    uint64_t jsonLength = 0;
    size_t repairLines = 0;
};

// Reports in bytes on disk, written and read back in pieces of kSpillPiece bytes: they are read back in about the
// order they were written, so a piece read serves the reports after it too.
class Spill {
public:
    explicit Spill(fs::path path) : m_path(std::move(path))
    {
        m_file.open(m_path, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
        m_pending.reserve(2 * kSpillPiece);
    }
    ~Spill()
    {
        m_file.close();
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
    bool Good() const { return m_file.good(); }
    uint64_t Append(const std::string& bytes)
    {
        const uint64_t offset = m_written + m_pending.size();
        m_pending += bytes;
        if (m_pending.size() >= kSpillPiece)
            WritePending();
        return offset;
    }
    bool Read(uint64_t offset, uint64_t length, std::string& bytes)
    {
        if (!m_pending.empty())
            WritePending();
        if (offset < m_pieceStart || offset + length > m_pieceStart + m_piece.size()) {
            m_piece.resize(static_cast<size_t>(std::max<uint64_t>(length, kSpillPiece)));
            m_file.clear();
            m_file.seekg(static_cast<std::streamoff>(offset));
            m_file.read(m_piece.data(), static_cast<std::streamsize>(m_piece.size()));
            m_piece.resize(static_cast<size_t>(m_file.gcount()));
            m_pieceStart = offset;
            if (m_piece.size() < length)
                return false;
        }
        bytes.assign(m_piece, static_cast<size_t>(offset - m_pieceStart), static_cast<size_t>(length));
        return true;
    }

private:
    static constexpr size_t kSpillPiece = 1 << 20;

    void WritePending()
    {
        m_file.write(m_pending.data(), static_cast<std::streamsize>(m_pending.size()));
        m_file.flush();
        m_written += m_pending.size();
        m_pending.clear();
    }

    fs::path m_path;
    std::fstream m_file;
    std::string m_pending;
    uint64_t m_written = 0;
    std::string m_piece;
    uint64_t m_pieceStart = 0;
};

// An output file written in pieces rather than a call a report.
class Output {
public:
    explicit Output(std::unique_ptr<std::ofstream> file) : m_file(std::move(file)) {}
    explicit operator bool() const { return m_file != nullptr; }
    void Write(std::string_view text)
    {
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

// Which of the outputs a reader writes its part of.
struct RecordParts {
    bool json = false;
    bool csv = false;
};

// One reader's share: files taken in turn, their reports spilled as they end.
class Reader : public ParsedReports {
public:
    Reader(unsigned index, RecordParts parts, Spill& spill, std::vector<SpilledReport>& spilled)
        : m_index(index), m_parts(parts), m_spill(spill), m_spilled(spilled)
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
        const size_t reportLength = m_bytes.size();
        if (m_parts.json)
            AppendJsonFields(report, m_bytes);
        const size_t jsonLength = m_bytes.size() - reportLength;
        if (m_parts.csv)
            AppendCsvRowEnds(report, m_bytes);
        const uint64_t offset = m_spill.Append(m_bytes);
        m_spilled.push_back({m_file, ++m_ordinal, identity, m_index, offset, m_bytes.size(), reportLength, jsonLength,
                             report.repairs.size()});
    }

private:
    unsigned m_index;
    RecordParts m_parts;
    Spill& m_spill;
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
    std::vector<std::unique_ptr<Spill>> spills;
    std::vector<std::vector<SpilledReport>> spilled(readers);
    for (unsigned i = 0; i < readers; ++i) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        spills.push_back(std::make_unique<Spill>(
            temporary / ("tarvik-triage-" + std::to_string(stamp) + "-" + std::to_string(i) + ".spill")));
        if (!spills.back()->Good()) {
            errors << "tarvik-triage: could not make a temporary file in " << Utf8Path(temporary) << "\n";
            return 2;
        }
    }

    const SentenceKinds kinds;
    const RecordParts parts{options.jsonl.has_value(), options.csv.has_value()};
    std::vector<FileOutcome> outcomes(files.size(), FileOutcome::NoReport);
    std::atomic<size_t> next{0};
    auto read = [&](unsigned index) {
        Reader reader(index, parts, *spills[index], spilled[index]);
        std::string piece(kReadPiece, '\0');
        for (size_t file = next++; file < files.size(); file = next++) {
            std::ifstream in(files[file].path, std::ios::binary);
            if (!in) {
                outcomes[file] = FileOutcome::Unreadable;
                continue;
            }
            reader.Begin(file);
            ReportParser parser(kinds, reader);
            ReportLines lines(parser);
            while (in) {
                in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
                lines.Feed(std::string_view(piece.data(), static_cast<size_t>(in.gcount())));
            }
            lines.Finish();
            parser.Finish();
            outcomes[file] = in.bad()           ? FileOutcome::Unreadable
                             : reader.Reports() ? FileOutcome::Reports
                                                : FileOutcome::NoReport;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < readers; ++i)
        threads.emplace_back(read, i);
    read(0);
    for (std::thread& thread : threads)
        thread.join();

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

    Output jsonl(OpenOutput(options.jsonl, errors, failed));
    Output csv(OpenOutput(options.csv, errors, failed));
    if (csv)
        csv.Write(CsvHeader());
    std::string bytes;
    std::string rows;
    TriageReport report;
    for (const Unique& unique : uniques) {
        const SpilledReport& best = all[unique.best];
        if (!spills[best.reader]->Read(best.offset, best.length, bytes) ||
            !Deserialize(std::string_view(bytes).substr(0, best.reportLength), report)) {
            errors << "tarvik-triage: the temporary file lost a report\n";
            return 2;
        }
        const std::string_view record(bytes);
        std::vector<ReportPlace> places;
        for (size_t copy : unique.copies)
            places.push_back({files[all[copy].file].shownPath, all[copy].ordinal});
        summary.AddReport(report, places);
        if (jsonl) {
            jsonl.Write(JsonPlaces(places));
            jsonl.Write(record.substr(best.reportLength, best.jsonLength));
        }
        if (csv) {
            rows.clear();
            AppendCsvRows(CsvPlace(places.front()), record.substr(best.reportLength + best.jsonLength), rows);
            csv.Write(rows);
        }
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
