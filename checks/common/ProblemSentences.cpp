#include "checks/common/ProblemSentences.h"

#include <array>

namespace {
using S = ProblemSentence;
using K = ProblemKind;

// In the order of ProblemSentence.
constexpr ProblemSentencePattern kPatterns[] = {
    {S::OtherAccount, K::OtherAccount,
     L"Tarvik runs as %s, not as %s who is signed in, so this report describes %s's loader lists, settings and "
     L"VirtualStore: run it from %s's own account with administrator rights, or tell support which account runs the "
     L"simulator."},
    {S::ChosenSimulatorNotFound, K::ChosenSimulatorNotFound,
     L"%s is not recorded on this machine and %s is not in %s, while %s %s: the box ticked may be the wrong one; run "
     L"Tarvik again and tick the simulator the title was installed into."},
    {S::TitleNotInstalled, K::TitleNotInstalled,
     L"The %s is not installed in %s: install it into this simulator, or choose the simulator it was installed "
     L"into."},
    {S::TitleNotInstalledFoundElsewhere, K::TitleNotInstalled,
     L"The %s is not installed in %s, but it is in %s: choose that simulator, or install the title into this one."},
    {S::TitleIn64BitSimulator, K::TitleIn64BitSimulator,
     L"The %s is installed in %s at %s, a 64-bit simulator, which cannot load the title's 32-bit gauges: %s."},
    {S::TitleInCommunityFolder, K::TitleInCommunityFolder,
     L"The %s is in the Community folder %s of %s, which loads no native gauges at all, so the title cannot work "
     L"there: %s."},
    {S::TitlePartlyInstalled, K::TitlePartlyInstalled,
     L"The %s is only partly installed in %s: %s %s missing: reinstall it."},
    {S::GaugeMissing, K::GaugeMissing, L"The gauge file %s is missing: reinstall the %s."},
    {S::GaugeNotAModule, K::GaugeNotAModule,
     L"The gauge file %s is %s, which the 32-bit simulator cannot load: reinstall the %s."},
    {S::GaugeNotACabinet, K::GaugeNotACabinet,
     L"The gauge file %s is not a cabinet file, so the simulator cannot read the gauges in it: reinstall the %s."},
    {S::ListTooLarge, K::ListTooLarge,
     L"%s is larger than 64 MB, far more than any loader list holds, and the simulator cannot cope with it either: "
     L"restore it from a backup, or write it anew with one entry for each add-on."},
    {S::ListNotWellFormed, K::ListNotWellFormed, L"%s is not well-formed: line %d, column %d: %s"},
    {S::ListDamaged, K::ListDamaged, L"%s is not well-formed (line %d, column %d: %s): %s"},
    {S::WrongRootElement, K::WrongRootElement,
     L"%s has the root element %s instead of SimBase.Document, so the simulator loads nothing from it: correct the "
     L"file."},
    {S::EntryWithoutPath, K::EntryWithoutPath,
     L"%s has an entry without a path (%s), which the simulator cannot load: correct or remove it."},
    {S::PathOnTwoLines, K::PathOnTwoLines, L"%s gives the path of %s%s on more than one line: write it on one line."},
    {S::EntryFileMissing, K::EntryFileMissing,
     L"%s loads %s from %s, but that file does not exist: reinstall the add-on or remove its entry."},
    {S::EntryIsDevice, K::EntryIsDevice,
     L"%s loads %s from %s, a device name, not a file, which the simulator cannot load: remove its entry."},
    {S::EntryHostSilent, K::EntryHostSilent,
     L"%s loads %s from %s, but %s did not answer, so the simulator cannot load it either: connect that computer or "
     L"remove the entry."},
    {S::ListedTwice, K::ListedTwice, L"%s lists %s twice: remove one of the two entries."},
    {S::AddonCrashes, K::AddonCrashes, L"%s crashed %d %s in %s (from %s): update or remove it."},
    {S::Module64, K::Module64,
     L"%s loads %s from %s, a 64-bit module that the 32-bit simulator cannot load: install the add-on's version for "
     L"this simulator."},
    {S::NotAModule, K::NotAModule, L"%s loads %s from %s, which is not a Windows module: reinstall the add-on."},
    {S::OtherProcessor, K::OtherProcessor,
     L"%s loads %s from %s, a module built for another processor: install the add-on's version for this "
     L"simulator."},
    {S::NeverToLoad, K::NeverToLoad,
     L"The simulator was told never to load %s: delete its line in the [Trusted] section of %s and answer Yes when "
     L"the simulator asks again."},
    {S::TrustNeverAsks, K::TrustNeverAsks,
     L"The WinTrust Software Publishing State is %s: the simulator marks every new or updated module not to be "
     L"loaded without asking; reset it to %s, then delete the module's line in [Trusted]."},
    {S::NoSimConnect, K::NoSimConnect,
     L"No SimConnect is installed, so add-ons cannot talk to the simulator: run SimConnect.msi from the simulator's "
     L"SDK folder, or repair the simulator."},
    {S::SimConnectMissing, K::SimConnectMissing,
     L"%s needs SimConnect %s, which is not installed: install that SimConnect (its SimConnect.msi comes with the "
     L"simulator's SDK)."},
    {S::RuntimeMissing, K::RuntimeMissing,
     L"%s needs the Visual C++ %s runtime (%s), which is not installed: install the Visual C++ %s Redistributable "
     L"(x86)."},
    {S::ImportMissing, K::ImportMissing, L"%s needs %s, which %s not on this machine: %s."},
    {S::Import64, K::Import64, L"%s needs %s, found at %s%s, which %s: %s."},
    {S::DotNet35Missing, K::DotNetMissing,
     L"%s is a .NET module for runtime %s, and the .NET Framework 3.5 is not installed: install the .NET Framework "
     L"3.5 (Windows 10 and later do not turn it on by default: Control Panel, \"Turn Windows features on or off\")."},
    {S::DotNet4Missing, K::DotNetMissing,
     L"%s is a .NET module for runtime %s, and no .NET Framework 4 is installed: install the latest .NET Framework "
     L"4 that this Windows supports."},
    {S::ProgramFileMissing, K::ProgramFileMissing,
     L"The simulator's program file %s is missing from %s: repair or reinstall the simulator."},
    {S::StaleRecordedFolder, K::StaleRecordedFolder,
     L"%s records %s, which %s, while the simulator runs from %s: add-on installers that read it install into the "
     L"wrong folder; set it to %s."},
    {S::LowFreeSpace, K::LowFreeSpace, L"Only %s are free on the %s drive (%s): free at least 1 GB."},
    {S::UnderProgramFiles, K::UnderProgramFiles,
     L"Windows has redirected %d files written into %s to %s, so the simulator and its add-ons may read different "
     L"copies: move them into the simulator's folder as an administrator and delete the VirtualStore copy."},
};

// In the order of ProblemKind.
constexpr std::array<const char*, kProblemKindCount> kKindIds = {
    "other-account",
    "chosen-simulator-not-found",
    "title-not-installed",
    "title-in-64-bit-simulator",
    "title-in-community-folder",
    "title-partly-installed",
    "gauge-missing",
    "gauge-not-a-module",
    "gauge-not-a-cabinet",
    "list-too-large",
    "list-not-well-formed",
    "list-damaged",
    "wrong-root-element",
    "entry-without-path",
    "path-on-two-lines",
    "entry-file-missing",
    "entry-is-device",
    "entry-host-silent",
    "listed-twice",
    "addon-crashes",
    "module-64-bit",
    "not-a-module",
    "other-processor",
    "never-to-load",
    "wintrust-never-asks",
    "no-simconnect",
    "simconnect-missing",
    "runtime-missing",
    "import-missing",
    "import-64-bit",
    "dotnet-missing",
    "program-file-missing",
    "stale-recorded-folder",
    "low-free-space",
    "virtualstore-files",
};
} // namespace

std::span<const ProblemSentencePattern> ProblemSentencePatterns()
{
    return kPatterns;
}

const wchar_t* ProblemPattern(ProblemSentence sentence)
{
    return kPatterns[static_cast<size_t>(sentence)].pattern;
}

const char* ProblemKindId(ProblemKind kind)
{
    return kKindIds[static_cast<size_t>(kind)];
}
