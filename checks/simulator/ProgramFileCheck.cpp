#include "checks/simulator/ProgramFileCheck.h"

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "checks/formats/SideBySide.h"
#include "checks/simulator/SimulatorsOnMachineCheck.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"

namespace {
struct KnownProgram {
    const wchar_t* file;
    const wchar_t* version;
    const wchar_t* release;
};
const KnownProgram kKnownPrograms[] = {
    {L"fsx.exe", L"10.0.61637.0", L"FSX Acceleration"},
};
} // namespace

const wchar_t* SimProgramFile(int platform)
{
    switch (platform) {
    case SimPlatformFS2004:
        return L"fs9.exe";
    case SimPlatformFSX:
    case SimPlatformFSXSE:
        return L"fsx.exe";
    case SimPlatformPrepar3Dv2:
        return L"Prepar3D.exe";
    default:
        return L"";
    }
}

const wchar_t* SimProgramRelease(const std::wstring& fileName, const std::wstring& version)
{
    for (const KnownProgram& known : kKnownPrograms)
        if (SamePath(known.file, fileName) && SameVersion(known.version, version))
            return known.release;
    return L"";
}

void CheckProgramFile(const SupportFacts& facts, SupportFindings& findings)
{
    const ProgramFileFacts& program = facts.program;
    if (!program.present) {
        findings.details.push_back(FormatText(L"Simulator program: %s not found", {program.path}));
        // A simulator that is not here at all is named as such, with the ones that are.
        if (!ChosenSimulatorElsewhere(facts))
            findings.problems.Add(
                ProblemKind::ProgramFileMissing,
                FormatText(ProblemPattern(ProblemSentence::ProgramFileMissing), {program.fileName, facts.simPath}));
    } else if (program.version.empty()) {
        findings.details.push_back(FormatText(L"Simulator program: %s, no version", {program.path}));
    } else {
        const std::wstring release = SimProgramRelease(program.fileName, program.version);
        findings.details.push_back(
            FormatText(L"Simulator program: %s, version %s%s",
                       {program.path, program.version, release.empty() ? L"" : L" (" + release + L")"}));
    }
    // Windows redirects a program's denied writes into the VirtualStore only when its manifest asks for
    // no execution level.
    if (program.present && program.manifestRead)
        findings.details.push_back(
            program.executionLevel.empty()
                ? std::wstring(L"  UAC manifest: none, so Windows may redirect its writes into the VirtualStore")
                : FormatText(L"  UAC manifest: requestedExecutionLevel %s", {program.executionLevel}));
}
