#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

// Every kind of problem the support checks name, in the order the report lists them.
enum class ProblemKind {
    OtherAccount,
    ChosenSimulatorNotFound,
    TitleNotInstalled,
    TitleIn64BitSimulator,
    TitleInCommunityFolder,
    TitlePartlyInstalled,
    GaugeMissing,
    GaugeNotAModule,
    GaugeNotACabinet,
    ListTooLarge,
    ListNotWellFormed,
    ListDamaged,
    WrongRootElement,
    EntryWithoutPath,
    PathOnTwoLines,
    EntryFileMissing,
    EntryIsDevice,
    EntryHostSilent,
    ListedTwice,
    AddonCrashes,
    Module64,
    NotAModule,
    OtherProcessor,
    NeverToLoad,
    TrustNeverAsks,
    NoSimConnect,
    SimConnectMissing,
    RuntimeMissing,
    ImportMissing,
    Import64,
    DotNetMissing,
    ProgramFileMissing,
    StaleRecordedFolder,
    LowFreeSpace,
    UnderProgramFiles,
};
inline constexpr size_t kProblemKindCount = static_cast<size_t>(ProblemKind::UnderProgramFiles) + 1;

// The problems found, grouped by kind. A list of thousands of broken entries would bury everything
// else, so each kind keeps its first kShownPerKind sentences and counts the rest; memory stays
// bounded by what is shown, however many problems are counted.
class ProblemList {
public:
    static constexpr size_t kShownPerKind = 10;

    // Whether a problem of this kind would still be shown: when not, the caller may count it with
    // Add and an empty sentence instead of composing one.
    bool Shows(ProblemKind kind) const { return m_shown[Index(kind)].size() < kShownPerKind; }
    void Add(ProblemKind kind, std::wstring sentence);
    // Takes in another list's problems, as if each had been added here after this list's own.
    void Append(const ProblemList& other);

    // Every problem, shown or not.
    size_t Count() const { return m_total; }
    size_t Count(ProblemKind kind) const { return m_counts[Index(kind)]; }
    bool Empty() const { return m_total == 0; }
    // The report's problem lines without their "- ": each kind's sentences in the order found, kinds
    // in their order, and "... and N more like these" after a kind with more than it shows.
    std::vector<std::wstring> Lines() const;

private:
    static size_t Index(ProblemKind kind) { return static_cast<size_t>(kind); }

    std::array<std::vector<std::wstring>, kProblemKindCount> m_shown;
    std::array<size_t, kProblemKindCount> m_counts = {};
    size_t m_total = 0;
};
