// tarvik-triage: what a support desk's DataReport.txt files add up to.
#include <csignal>
#include <iostream>

#include "triage/TriageRun.h"

int main(int argc, char** argv)
{
    // A reader of the summary that goes away is a failed write, told and answered by the exit status, not a
    // signal that would end the run before its files are put in place.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::filesystem::path> arguments(argv + 1, argv + argc);
    TriageOptions options;
    if (!ReadTriageArguments(arguments, options, std::cerr))
        return kTriageBadCommandLine;
    return RunTriage(options, std::cout, std::cerr);
}
