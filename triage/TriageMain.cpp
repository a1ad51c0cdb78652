// tarvik-triage: what a support desk's DataReport.txt files add up to.
#include <iostream>

#include "triage/TriageRun.h"

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> arguments(argv + 1, argv + argc);
    TriageOptions options;
    if (!ReadTriageArguments(arguments, options, std::cerr))
        return 2;
    return RunTriage(options, std::cout, std::cerr);
}
