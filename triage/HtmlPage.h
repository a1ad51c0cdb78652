#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "triage/TriageSummary.h"

// One self-contained page over every report read, written as the reports come: each report's facts (its day, its
// simulator, title, Tarvik version and status, and its problems by signature) as a row of numbers in a JSON block,
// the names the numbers stand for after the rows, the newest reports' sentences, and the script that filters them
// all by period, simulator, title, kind and signature and draws the rankings and charts. It loads nothing (its
// content security policy allows no source at all beyond its own inline style and script), no JSON text can end
// its block (each < is written \u003c), and its script puts every text from a report in the page as text, never
// as markup. A row takes some twenty bytes: reports that name the same problems share one list of them.
class HtmlPage {
public:
    // Lists of problems kept to be shared; past them a row holds its own.
    static constexpr size_t kMaxSharedLists = 65536;
    // Weeks named (ISO weeks, from CreatedDate); past them a week is shown by its Monday.
    static constexpr size_t kMaxWeeks = 10000;

    // The page's head and controls, and the start of its rows.
    std::string Begin() const;
    // A report's row, appended to the page's text; every report read is added in turn, its place in this order
    // being the ListedReport's `met`.
    void AddReport(const TriageReport& report, const std::vector<SignatureGroup>& groups, std::string& page);
    // The end of the rows, the names they refer to, the counts, the newest reports' sentences and the script.
    std::string End(const TriageSummary& summary) const;

private:
    // Names by their number in the rows, in the order met, up to a cap past which one stands for the rest.
    class Names {
    public:
        Names(size_t cap, std::string other) : m_cap(cap), m_other(std::move(other)) {}
        size_t Number(std::string_view name);
        const std::vector<std::string>& All() const { return m_names; }

    private:
        size_t m_cap;
        std::string m_other;
        struct TextHash {
            using is_transparent = void;
            size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
        };
        std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> m_numbers;
        std::vector<std::string> m_names;
        size_t m_otherNumber = ~size_t{0};
    };

    Names m_simulators{TriageSummary::kMaxNames, kOtherNames};
    Names m_titles{TriageSummary::kMaxNames, kOtherNames};
    Names m_versions{TriageSummary::kMaxNames, kOtherNames};
    Names m_signatures{TriageSummary::kMaxSignatures, kOtherSignatures};
    std::vector<size_t> m_signatureKinds; // each signature's kind slot
    std::unordered_map<std::string, size_t> m_listNumbers;
    std::vector<std::string> m_lists; // each shared list of problems as JSON
    std::map<long long, std::string> m_weeks; // a week's Monday, its ISO week
    bool m_firstRow = true;
    std::string m_list;
};
