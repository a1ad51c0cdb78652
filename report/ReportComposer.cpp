#include "report/ReportComposer.h"

#include "checks/SupportSection.h"
#include "core/Paths.h"
#include "core/SimPlatform.h"
#include "core/TextFormat.h"

int ReportProgressSteps(size_t folders, size_t files)
{
    return static_cast<int>(folders + files) + 6;
}

bool ComposeReport(const ReportSubject& subject, bool fileExisted, ReportProbes& probes, ReportSink& sink,
                   ProgressStepper& progress, int* problemCount, RepairPlan* repairs)
{
    if (fileExisted && !sink.Write(L"\n\n*********************************************************************\n\n"))
        return false;
    progress.Step();

    if (!sink.Write(FormatText(L"Test Data Report\nCreated on: %s\n\n", {subject.dateText})))
        return false;
    if (!sink.Write(FormatText(L"Operating System:\n%s\n\n", {probes.WindowsVersionName()})))
        return false;
    if (!sink.Write(FormatText(L"Windows Directory:\n%s\n\n", {probes.WindowsDirectory()})))
        return false;
    if (!sink.Write(FormatText(L"Test utility run from:\n%s\n\n", {subject.appDir})))
        return false;
    if (!sink.Write(FormatText(L"System data:\n%s\n\n", {probes.SystemDataText()})))
        return false;
    progress.Step();
    if (!sink.Write(FormatText(L"Windows Account Name:\n%s\n\n", {probes.AccountName()})))
        return false;
    if (!sink.Write(FormatText(L"Registry permissions test:\n%s\n\n", {probes.RegistryPermissions()})))
        return false;
    progress.Step();
    if (!sink.Write(
            FormatText(L"Simulator Platform:\n%s\n\nSimulator Directory:\n%s\n\n", {subject.simName, subject.simPath})))
        return false;

    const std::wstring root = WithTrailingBackslash(subject.simPath);
    if (!sink.Write(
            FormatText(L"Owner of %s directory: %s\n", {subject.simName, probes.FileOwnerName(root + L"Display.cfg")})))
        return false;
    if (!sink.Write(L"\n\n------------------------\n\n"))
        return false;
    if (!sink.Write(FormatText(L"Software data for the %s\n", {subject.titleName})))
        return false;

    for (const std::wstring& folder : subject.folders) {
        if (!sink.Write(FormatText(L"Files and Folders located in ../%s:\n", {folder})))
            return false;
        uint64_t folderCount = 0;
        const uint64_t fileCount = probes.CountFiles(root + folder, folderCount);
        if (!sink.Write(FormatText(L"Number of files:\t%d\nNumber of folders:\t%d\n\n",
                                   {static_cast<long long>(fileCount), static_cast<long long>(folderCount)})))
            return false;
        progress.Step();
    }

    if (!sink.Write(L"Gauge files found:\n"))
        return false;
    for (const std::wstring& file : subject.files) {
        const wchar_t* pattern = probes.FileExists(root + file) ? L"..\\%s:\tFOUND\n" : L"..\\%s:\tNOT FOUND\n";
        if (!sink.Write(FormatText(pattern, {file})))
            return false;
        progress.Step();
    }

    if (subject.platform != SimPlatformFS2004) {
        if (!probes.WriteDllXmlSection(sink))
            return false;
        progress.Step();
    }

    const SupportFindings findings = RunSupportChecks(probes.GatherSupportFacts(subject));
    if (!sink.Write(ComposeSupportSection(findings)))
        return false;
    if (problemCount)
        *problemCount = static_cast<int>(findings.problems.Count());
    if (repairs)
        *repairs = findings.repairs;
    progress.Step();
    return true;
}
