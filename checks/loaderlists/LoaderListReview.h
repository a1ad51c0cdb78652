#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "checks/common/PathFingerprints.h"
#include "checks/common/ProblemList.h"
#include "checks/common/SupportFacts.h"
#include "checks/loaderlists/LoaderEntryContext.h"

// How many entries of a list the report describes in full; the rest are counted.
inline constexpr size_t kEntriesShown = 200;

// Every entry of a list counted, shown or not.
struct LoaderListCounts {
    size_t entries = 0;
    size_t found = 0;
    size_t notFound = 0; // with a path that leads to no file
    size_t withoutPath = 0;
    size_t disabled = 0;
    size_t listedTwice = 0; // entries whose file an earlier entry already names
    // The modules found (dll.xml), by kind.
    size_t dll32 = 0;
    size_t exe32 = 0;
    size_t image64 = 0;
    size_t notPe = 0;
    size_t otherMachine = 0;
    size_t unreadable = 0;
    // The trust answers of the modules found, when the configuration file was read.
    size_t trusted = 0;
    size_t mistrusted = 0;
    size_t unknownAnswer = 0;
    size_t notAsked = 0;
};

// The decisions over one loader list's entries, made as each entry is read: a list of any length is
// judged in one pass, and what is kept is bounded by what the report shows (the first entries in
// full, counts of all, the problems grouped), never by the list's length.
class LoaderListReview {
public:
    LoaderListReview(std::wstring fileName, std::shared_ptr<const LoaderEntryContext> context);

    // Judges the next entry of the list.
    void Add(LoaderEntryFacts entry);

    const std::wstring& FileName() const { return m_fileName; }
    // What the entries were judged against.
    const LoaderEntryContext& Context() const { return *m_context; }
    const std::vector<LoaderEntryFacts>& ShownEntries() const { return m_shown; }
    const LoaderListCounts& Counts() const { return m_counts; }
    // What each check found in the entries, in list order.
    const ProblemList& EntryProblems() const { return m_entryProblems; }
    const ProblemList& TrustProblems() const { return m_trustProblems; }
    const ProblemList& SimConnectProblems() const { return m_simConnectProblems; }
    const ProblemList& RuntimeProblems() const { return m_runtimeProblems; }
    const ProblemList& ModuleNeedProblems() const { return m_moduleNeedProblems; }
    // Whose each module the simulator crashed in is, by its file name folded: "the dll.xml entry "Name"".
    const std::unordered_map<std::wstring, std::wstring>& CrashOwners() const { return m_crashOwners; }
    // "  {module}: {answer}" for the first modules found, at most kEntriesShown.
    const std::vector<std::wstring>& TrustLines() const { return m_trustLines; }

private:
    void CountModule(const ModuleFacts& module);
    void JudgeTrust(const LoaderEntryFacts& entry, const std::wstring& foldedPath);

    std::wstring m_fileName;
    bool m_modules; // dll.xml lists modules; exe.xml programs, which are not read
    std::shared_ptr<const LoaderEntryContext> m_context;
    PathFingerprints m_seen;
    std::vector<LoaderEntryFacts> m_shown;
    LoaderListCounts m_counts;
    ProblemList m_entryProblems;
    ProblemList m_trustProblems;
    ProblemList m_simConnectProblems;
    ProblemList m_runtimeProblems;
    ProblemList m_moduleNeedProblems;
    std::unordered_map<std::wstring, std::wstring> m_crashOwners; // at most one a crashed module
    std::vector<std::wstring> m_trustLines;
};

// Each list's review: the one its probe made while reading, or one made here from its entries.
LoaderListReviews ReviewLoaderLists(const SupportFacts& facts);
