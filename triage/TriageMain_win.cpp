// TarvikTriage.exe: what a support desk's DataReport.txt files add up to. The arguments are taken as UTF-16,
// so that any file name reaches the program whole, and the console is told that the summary is UTF-8.
#include <windows.h>

#include <iostream>

#include "triage/TriageRun.h"

int wmain(int argc, wchar_t** argv)
{
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::filesystem::path> arguments(argv + 1, argv + argc);
    TriageOptions options;
    if (!ReadTriageArguments(arguments, options, std::cerr))
        return kTriageBadCommandLine;
    return RunTriage(options, std::cout, std::cerr);
}
