#include "probes/CrashHistory_win.h"

#include <windows.h>

#include <algorithm>
#include <queue>
#include <vector>

#include "checks/common/CheckPaths.h"
#include "platform/ShellFunctions.h"
#include "platform/UniqueHandles.h"
#include "probes/FileHelpers.h"
#include "probes/SystemProbes.h"
#include "probes/Win32DirectorySearch.h"

namespace {
// Folder names begin with the kind of report, then the program's file name, cut to 16 characters when it
// is longer ("AppHang_GigPerformer5.ex_...", "AppCrash_DOOMEternalx64vk_...") or without its extension,
// then "_" and the report's hashes.
const wchar_t* const kReportKinds[] = {L"APPCRASH_", L"APPHANG_", L"CRITICAL_"};

uint64_t FileTimeValue(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::wstring ShellFolder(int csidl, const wchar_t* environmentName)
{
    wchar_t path[MAX_PATH] = {};
    if (late::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE))
        return path;
    const DWORD length = GetEnvironmentVariableW(environmentName, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

// The four folders where reports are kept, those of the machine first.
std::vector<std::wstring> ReportFolders()
{
    std::vector<std::wstring> folders;
    for (const std::wstring& base :
         {ShellFolder(CSIDL_COMMON_APPDATA, L"ProgramData"), ShellFolder(CSIDL_LOCAL_APPDATA, L"LOCALAPPDATA")}) {
        if (base.empty())
            continue;
        for (const wchar_t* store : {L"ReportArchive", L"ReportQueue"}) {
            const std::wstring folder = JoinedPath(base, std::wstring(L"Microsoft\\Windows\\WER\\") + store);
            if (std::none_of(folders.begin(), folders.end(),
                             [&](const std::wstring& f) { return SamePath(f, folder); }))
                folders.push_back(folder);
        }
    }
    return folders;
}

// Whether a folder name is that of a report of the program, folded: its kind, then the program's name
// or its first characters (as many as its name has before the extension, or 16), then "_".
bool IsReportFolderOf(const std::wstring& foldedName, const std::wstring& foldedProgram)
{
    for (const wchar_t* kind : kReportKinds) {
        const std::wstring_view prefix(kind);
        if (!foldedName.starts_with(prefix))
            continue;
        const std::wstring_view rest = std::wstring_view(foldedName).substr(prefix.size());
        const size_t dot = foldedProgram.rfind(L'.');
        const size_t stem = dot == std::wstring::npos ? foldedProgram.size() : dot;
        const size_t shortest = std::clamp<size_t>(stem, 1, 16);
        size_t common = 0;
        while (common < foldedProgram.size() && common < rest.size() && rest[common] == foldedProgram[common])
            ++common;
        for (size_t length = shortest; length <= common && length < rest.size(); ++length)
            if (rest[length] == L'_')
                return true;
    }
    return false;
}

struct FoundFolder {
    uint64_t lastWrite;
    std::wstring path;
};

struct NewerFirst {
    bool operator()(const FoundFolder& a, const FoundFolder& b) const { return a.lastWrite > b.lastWrite; }
};

// The newest kMaxCrashReportFolders found, kept in a heap whose top is the oldest of them.
class NewestFolders {
public:
    void Offer(FoundFolder folder, uint64_t& leftOut)
    {
        m_heap.push(std::move(folder));
        if (m_heap.size() > kMaxCrashReportFolders) {
            m_heap.pop();
            ++leftOut;
        }
    }

    std::vector<FoundFolder> NewestFirst()
    {
        std::vector<FoundFolder> folders;
        while (!m_heap.empty()) {
            folders.push_back(m_heap.top());
            m_heap.pop();
        }
        std::reverse(folders.begin(), folders.end());
        return folders;
    }

private:
    std::priority_queue<FoundFolder, std::vector<FoundFolder>, NewerFirst> m_heap;
};

void ListReportFolders(const std::wstring& folder, const std::wstring& foldedProgram, NewestFolders& newest,
                       CrashHistoryFacts& facts, const std::atomic<bool>& stop)
{
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstEntry(LongPathForm(JoinedPath(folder, L"*")), found));
    if (!search) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES)
            facts.searchErrors.push_back(folder + L": " + FormatErrorText(error));
        return;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !IsReportFolderOf(FoldCase(found.cFileName), foldedProgram))
            continue;
        newest.Offer({FileTimeValue(found.ftLastWriteTime), JoinedPath(folder, found.cFileName)}, facts.foldersLeftOut);
    } while (!stop && FindNextFileW(search.Get(), &found));
}

CrashReportFacts ReadReportFolder(const FoundFolder& folder)
{
    CrashReportFacts report;
    report.folder = folder.path;
    report.folderTimeKnown = folder.lastWrite != 0;
    report.folderTime = folder.lastWrite;
    std::vector<uint8_t> bytes;
    DWORD error = 0;
    // One byte past the limit, so that the reader can tell a file cut by it.
    if (ReadFirstBytes(JoinedPath(folder.path, L"Report.wer"), kMaxWerReportBytes + 1, bytes, error))
        report.report = ParseWerReport(bytes.data(), bytes.size());
    else
        report.readError = FormatErrorText(error);
    return report;
}

bool IsVistaOrLater()
{
    // GetVersion says 6 or more on every Windows from Vista on, whatever the program's manifest lists.
    return LOBYTE(LOWORD(GetVersion())) >= 6;
}
} // namespace

CrashHistoryFacts GatherCrashHistory(const std::wstring& programFile, const std::atomic<bool>& stop)
{
    CrashHistoryFacts facts;
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    facts.nowFileTime = FileTimeValue(now);

    const size_t slash = programFile.find_last_of(L"\\/");
    const std::wstring foldedProgram =
        FoldCase(slash == std::wstring::npos ? programFile : programFile.substr(slash + 1));
    bool anyFolder = false;
    NewestFolders newest;
    for (const std::wstring& folder : ReportFolders()) {
        if (stop)
            return facts;
        if (!IsFolder(folder))
            continue;
        anyFolder = true;
        if (!foldedProgram.empty())
            ListReportFolders(folder, foldedProgram, newest, facts, stop);
    }
    // Windows before Vista keeps no reports in these folders.
    facts.recorded = anyFolder || IsVistaOrLater();
    for (const FoundFolder& folder : newest.NewestFirst()) {
        if (stop)
            break;
        facts.reports.push_back(ReadReportFolder(folder));
    }
    return facts;
}
