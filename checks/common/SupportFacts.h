#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks/common/ProblemList.h"
#include "checks/common/RepairOffer.h"
#include "checks/formats/LenientLoaderList.h"
#include "checks/formats/WerReport.h"
#include "sim/KnownSimulators.h"
#include "sim/SimRootLocations.h"

// What the support checks decide on. The probes gather these facts from the machine; the checks
// turn them into problems and details without touching the machine themselves.

class LoaderListReview;
// Each loader list's review, in the order of the lists.
using LoaderListReviews = std::vector<std::shared_ptr<const LoaderListReview>>;

// An add-on module as its PE header shows it.
enum class ModuleKind { NotRead, NotPe, Dll32, Exe32, Image64, OtherMachine };

// What a folder holds under a DLL's name, as the loader of the 32-bit simulator sees it.
enum class ImportFile {
    Absent,
    Present32,    // a 32-bit x86 image: the loader takes it
    Present64,    // a 64-bit image: the loader of a 32-bit process passes it by and searches on
    PresentOther, // something else under that name (not a PE image, another processor, unreadable): not judged
};

// Where the loader would take an import from.
struct ImportResolution {
    enum class Where { ApiSet, KnownDll, Folder, Nowhere };
    Where where = Where::Nowhere;
    // Folder: the file taken and what it is. Nowhere: the first 64-bit copy passed by, if any (Present64).
    std::wstring path;
    ImportFile file = ImportFile::Absent;
};

struct ModuleFacts {
    ModuleKind kind = ModuleKind::NotRead;
    std::wstring readError; // why the file could not be read, when it could not
    std::vector<std::wstring> imports;
    // Where the loader would find each of imports, in the same order; empty when they were not looked for.
    std::vector<ImportResolution> resolvedImports;
    struct Dependency {
        std::wstring name;
        std::wstring version;
    };
    std::vector<Dependency> dependencies; // side-by-side assemblies of its embedded manifest
    std::wstring clrRuntime;              // a .NET module's runtime version ("v4.0.30319"); empty for others
};

struct LoaderEntryFacts {
    std::wstring name;
    std::wstring path; // as written
    std::wstring disabled;
    std::wstring manualLoad;
    std::wstring resolvedPath; // relative paths joined to the simulator folder
    bool exists = false;
    bool device = false;     // the path names a device (CON, a pipe...): never opened
    bool hostSilent = false; // on a network host that did not answer in time: not looked up
    ModuleFacts module;      // read for existing dll.xml modules only
    unsigned line = 0;       // where the entry starts in its list, 0 when not known
    // Recovered from a list that is not well-formed by the lenient reading, ending on lastLine.
    bool recovered = false;
    unsigned lastLine = 0;
};

struct LoaderListFacts {
    std::wstring fileName; // "dll.xml" or "exe.xml"
    std::wstring path;     // where it was looked for
    bool present = false;
    std::wstring readError; // present but unreadable
    bool tooLarge = false;  // larger than any loader list can be: not read
    bool wellFormed = true;
    long errorCode = 0;
    unsigned errorLine = 0;
    unsigned errorColumn = 0;
    std::wstring rootElement;
    // A list that is not well-formed is read again leniently: its damage, and its entries (marked recovered)
    // are judged in place of those the strict reading had before its fault.
    std::optional<LoaderListRecovery> recovery;
    // The entries, for a list gathered whole. A list read from disk is judged entry by entry as it is
    // read, so that its length costs no memory: its review holds the outcome and entries stays empty.
    std::vector<LoaderEntryFacts> entries;
    std::shared_ptr<const LoaderListReview> review;
};

// The simulator's configuration file, where it remembers which modules the user trusts.
struct TrustFacts {
    std::wstring configPath;
    bool read = false;
    std::wstring readError;
    std::wstring configText; // the [Trusted] lines are taken from it by the trust check
    bool cut = false;        // the file is longer than the part read (kTrustReadBytes)
};

struct SideBySideFacts {
    bool listed = false; // the WinSxS folder could be searched
    std::wstring error;
    std::vector<std::wstring> folderNames; // x86_microsoft.* folders of interest
};

struct RuntimeFileFacts {
    std::wstring fileName; // e.g. "msvcr100.dll"
    std::wstring version;  // file version, empty when it has none
};

struct ProgramFileFacts {
    std::wstring fileName;
    std::wstring path;
    bool present = false;
    std::wstring version; // empty when the file has no version resource
    bool manifestRead = false;
    std::wstring executionLevel; // its manifest's requestedExecutionLevel; empty when it asks for none
};

struct DriveSpaceFacts {
    std::wstring role; // "simulator" or "report"
    std::wstring path;
    bool known = false;
    uint64_t freeBytes = 0;
    std::wstring error;
};

struct VirtualStoreFacts {
    bool underProgramFiles = false;
    std::wstring programFilesFolder; // the one the simulator is under
    std::wstring storePath;
    bool storeExists = false;
    uint64_t storeFiles = 0;
    std::vector<std::wstring> firstEntries;
};

struct GaugeFileFacts {
    std::wstring file; // relative to the simulator folder, as the catalogue names it
    bool exists = false;
    uint64_t size = 0;
    std::wstring lastWriteUtc; // ISO 8601
    std::wstring version;
    // Read for gauges that exist: a .dll or .gau as its PE header shows it, a .CAB by its first bytes.
    ModuleKind module = ModuleKind::NotRead;
    bool cabinetSignature = false; // the file starts with "MSCF"
    std::wstring readError;        // its contents could not be read: nothing is decided on them
    ModuleFacts contents;          // a gauge module's imports and runtime, as for a dll.xml module
};

// One of the title's folders, its top level only: a folder that is not there differs from an empty one.
struct TitleFolderFacts {
    std::wstring folder; // relative to the simulator folder, as the catalogue names it
    bool exists = false;
    uint64_t files = 0;
    uint64_t folders = 0;
    std::wstring error; // the folder is there but could not be searched
};

// A simulator installed on this machine, as the places where it records itself show it.
struct SimulatorFacts {
    std::wstring name; // with its edition
    int platform = 0;  // the platform dialog's code; 0 for the simulators it does not offer
    NativeGauges gauges = NativeGauges::Bits32;
    // Its folder; for the simulators that record only where their packages are, that packages folder.
    std::wstring folder;
    bool folderExists = false;
    std::wstring programFile;     // looked for in folder; empty where nothing records the program's folder
    bool programPresent = false;
    ModuleKind programKind = ModuleKind::NotRead; // from the program file's header
    bool packagesConfirmed = false;               // the packages folder holds the simulator's own packages
    std::vector<std::wstring> communityFolders;   // below the packages folder, where add-ons are put
    std::vector<SimRootLocation> recordedIn; // each registry value naming the folder
    std::wstring userCfg;                    // or the UserCfg.opt naming it
};

// Another simulator on this machine that holds some of the title's folders.
struct TitleElsewhereFacts {
    int platform = 0; // the platform dialog's code; 0 for the simulators it does not offer
    std::wstring simPath; // the simulator's folder, or the Community folder the title was put in
    size_t foldersFound = 0;
    size_t foldersListed = 0;
    std::wstring simulator = {}; // its name; when empty, the platform names it
    NativeGauges gauges = NativeGauges::Bits32;
};

struct TitleFacts {
    std::wstring name;
    int index = 0; // in the catalogue, to tell which simulators the title supports
    std::vector<TitleFolderFacts> folders;
    // Looked for only when none of its folders is in the report's simulator folder.
    std::vector<TitleElsewhereFacts> elsewhere;
};

// One registry location where a simulator's folder is recorded, and what lies there.
struct RecordedRootFacts {
    int platform = 0;
    SimRootLocation location{};
    bool recorded = false; // the value is there and names a folder
    std::wstring folder;
    enum class State { NotRecorded, Missing, NoSimulator, HoldsSimulator } state = State::NotRecorded;
};

// Whose account this report describes: the one Tarvik runs as, and the user signed in to the session.
struct AccountFacts {
    std::wstring runningAs;
    std::wstring sessionUser; // empty when the session could not tell
    std::wstring sessionError;
};

// Which .NET Frameworks the registry says are installed: NDP\v3.5 and NDP\v4\Full under
// HKLM\SOFTWARE\Microsoft\NET Framework Setup, each with Install = 1.
struct DotNetFacts {
    bool read = false; // the keys could be read; a key that is not there reads as not installed
    bool v35Installed = false;
    bool v4Installed = false;
    std::wstring error; // why they could not be read
};

// The user's WinTrust policy for software publishing: the value State (REG_DWORD) of
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\WinTrust\Trust Providers\Software Publishing.
struct WinTrustFacts {
    bool read = false;    // the key could be read (a key or value that is not there reads as not set)
    bool present = false; // the value is there
    uint32_t state = 0;
    std::wstring error; // why it could not be read
};

// One report folder of the program, as found in a WER folder.
struct CrashReportFacts {
    std::wstring folder; // its path
    bool folderTimeKnown = false;
    uint64_t folderTime = 0; // its last write, FILETIME (100-nanosecond steps since 1601-01-01 UTC)
    WerReportFacts report;   // its Report.wer
    std::wstring readError;  // why Report.wer could not be read; empty when it was
};

struct CrashHistoryFacts {
    // A WER report folder exists: false on Windows before Vista, which keeps no reports there.
    bool recorded = false;
    uint64_t nowFileTime = 0; // the machine's clock when the facts were gathered, FILETIME
    // The program's report folders, at most kMaxCrashReportFolders, newest by folderTime first.
    std::vector<CrashReportFacts> reports;
    uint64_t foldersLeftOut = 0; // further report folders of the program, older than those read
    // WER folders that are there but could not be searched, each "<folder>: <why>".
    std::vector<std::wstring> searchErrors;
};

struct SupportFacts {
    int platform = 0;
    std::wstring simPath;
    SimRootSource rootSource;
    std::vector<LoaderListFacts> loaderLists; // the FSX family only
    TrustFacts trust;
    SideBySideFacts sideBySide;
    std::vector<RuntimeFileFacts> systemRuntimes; // from the 32-bit system folder
    ProgramFileFacts program;
    std::vector<DriveSpaceFacts> drives;
    VirtualStoreFacts virtualStore;
    TitleFacts title;
    std::vector<GaugeFileFacts> gauges;
    std::wstring toolVersion; // this program's file version, from its version resource
    AccountFacts account;
    std::vector<RecordedRootFacts> recordedRoots; // every platform's locations
    std::vector<SimulatorFacts> simulators;       // every simulator recorded on this machine, each folder once
    DotNetFacts dotNet;
    WinTrustFacts winTrust;
    CrashHistoryFacts crashes; // the simulator program's
};

// What the checks found: one sentence a problem, and the detail lines below them.
struct SupportFindings {
    ProblemList problems;
    std::vector<std::wstring> details;
    RepairPlan repairs; // what Tarvik can put right itself, when the user asks
};
