// TarvikTriage.exe: what a support desk's DataReport.txt files add up to. The arguments are taken as UTF-16,
// so that any file name reaches the program whole, and the console is told that the summary is UTF-8.
// Double-clicked, or given folders by drag and drop, it asks for the folder when none was given, writes the page,
// the sheet and the JSON Lines in the Documents folder, opens the page, and keeps its window until a key is
// pressed; from a console it is the command-line program.
#include <windows.h>

#include <conio.h>

#include <iostream>

#include "platform/ShellFunctions.h"
#include "probes/SimLocator.h"
#include "report/ReportFile.h"
#include "triage/DeskFiles.h"
#include "triage/TriageRun.h"

namespace fs = std::filesystem;

namespace {
// cmd quotes a folder that ends in a backslash as "C:\desk\", which reaches the program as C:\desk": the quote
// at the end stands for that backslash.
fs::path AsMeant(std::wstring argument)
{
    if (argument.size() > 1 && argument.back() == L'"')
        argument.back() = L'\\';
    return argument;
}

// Whether the console is the program's own: started by a double-click or a drop on its icon, not from a
// console window, which would close with the program.
bool OwnsItsConsole()
{
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

// Where a person's run leaves its files: "Tarvik triage" in the Documents folder, a name a run.
fs::path RunFiles()
{
    const std::wstring documents = DocumentsFolder();
    std::error_code error;
    const fs::path folder = (documents.empty() ? fs::temp_directory_path(error) : fs::path(documents)) / L"Tarvik triage";
    fs::create_directories(folder, error);
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    wchar_t stamp[32];
    swprintf(stamp, 32, L"triage %04u-%02u-%02u %02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    // A second run in the same second gets a name of its own.
    fs::path run = folder / stamp;
    for (int second = 2; fs::exists(fs::path(run) += L".html", error); ++second)
        run = folder / (std::wstring(stamp) + L"-" + std::to_wstring(second));
    return run;
}

int ReadForAPerson(std::vector<fs::path> desks)
{
    if (desks.empty()) {
        std::wstring chosen;
        BrowseForFolder(L"Choose the folder of reports to read", chosen);
        if (chosen.empty()) {
            std::cerr << "tarvik-triage: no folder was chosen, so nothing was read\n";
            return kTriageBadCommandLine;
        }
        desks.emplace_back(chosen);
    }
    const fs::path run = RunFiles();
    TriageOptions options;
    options.inputs = desks;
    options.html = fs::path(run) += L".html";
    options.csv = fs::path(run) += L".csv";
    options.jsonl = fs::path(run) += L".jsonl";
    const int code = RunTriage(options, std::cout, std::cerr);
    if (code == kTriageAllRead || code == kTriageInputNotRead) {
        std::cout << "\nThe page, the sheet and the JSON Lines: " << TerminalPath(*options.html) << ", .csv, .jsonl\n";
        late::ShellExecuteW(nullptr, L"open", options.html->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    return code;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    SetConsoleOutputCP(CP_UTF8);
    std::vector<fs::path> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(AsMeant(argv[i]));
    const bool ownsConsole = OwnsItsConsole();
    std::error_code error;
    const bool onlyFolders = std::all_of(arguments.begin(), arguments.end(),
                                         [&](const fs::path& argument) { return fs::is_directory(argument, error); });
    int code = kTriageBadCommandLine;
    if (ownsConsole && onlyFolders) {
        code = ReadForAPerson(arguments);
    } else {
        TriageOptions options;
        if (ReadTriageArguments(arguments, options, std::cerr))
            code = RunTriage(options, std::cout, std::cerr);
    }
    // A window of its own would close with the program, before anyone read it.
    if (ownsConsole) {
        std::cout << "\nPress any key to close this window." << std::flush;
        _getwch();
    }
    return code;
}
