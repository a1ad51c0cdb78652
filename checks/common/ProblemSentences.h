#pragma once
#include <span>

#include "checks/common/ProblemList.h"

// Every problem sentence the checks write, by its pattern.
enum class ProblemSentence {
    OtherAccount,
    ChosenSimulatorNotFound,
    TitleNotInstalled,
    TitleNotInstalledFoundElsewhere,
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
    DotNet35Missing,
    DotNet4Missing,
    ProgramFileMissing,
    StaleRecordedFolder,
    LowFreeSpace,
    UnderProgramFiles,
};

// A sentence's pattern for FormatText (%s a text, %d a number) and the kind it is counted under. The checks
// compose every problem sentence from this one table and a reader of reports knows a sentence's kind by it,
// so a sentence is read back the day it is written.
struct ProblemSentencePattern {
    ProblemSentence sentence;
    ProblemKind kind;
    const wchar_t* pattern;
};

std::span<const ProblemSentencePattern> ProblemSentencePatterns();
const wchar_t* ProblemPattern(ProblemSentence sentence);

// The kind's name for programs that read reports, lower-case words joined by hyphens ("list-damaged"), as the
// problem table of docs/report-format.md gives it. Names never change once published.
const char* ProblemKindId(ProblemKind kind);
