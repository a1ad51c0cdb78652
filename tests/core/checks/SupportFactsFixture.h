#pragma once
// A healthy FSX installation as the support checks see it; cases change one thing at a time.
#include "checks/common/SupportFacts.h"
#include "core/SimPlatform.h"

inline LoaderEntryFacts HealthyModule(const std::wstring& name, const std::wstring& path)
{
    LoaderEntryFacts entry;
    entry.name = name;
    entry.path = path;
    entry.disabled = L"False";
    entry.manualLoad = L"False";
    entry.resolvedPath = path.find(L':') == std::wstring::npos ? L"C:\\FSX\\" + path : path;
    entry.exists = true;
    entry.module.kind = ModuleKind::Dll32;
    entry.module.imports = {L"KERNEL32.dll", L"MSVCR90.dll"};
    entry.module.dependencies = {{L"Microsoft.FlightSimulator.SimConnect", L"10.0.61259.0"}};
    return entry;
}

inline SupportFacts HealthyFacts()
{
    SupportFacts facts;
    facts.platform = SimPlatformFSX;
    facts.simPath = L"C:\\FSX";
    facts.rootSource = {
        SimRootSource::Kind::Registry,
        {RegistryRoot::LocalMachine, L"Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0", L"SetupPath"}};
    LoaderListFacts dll;
    dll.fileName = L"dll.xml";
    dll.path = L"C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\dll.xml";
    dll.present = true;
    dll.rootElement = L"SimBase.Document";
    dll.entries = {HealthyModule(L"Caf\u00e9 Loader", L"Modules\\cafe.dll"),
                   HealthyModule(L"Other", L"D:\\Addons\\other.dll")};
    LoaderListFacts exe;
    exe.fileName = L"exe.xml";
    exe.path = L"C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\exe.xml";
    facts.loaderLists = {dll, exe};
    facts.trust.configPath = L"C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\fsx.cfg";
    facts.trust.read = true;
    facts.trust.configText = L"[Main]\r\nUser Objects=Airplane\r\n[Trusted]\r\n"
                             L"C:\\FSX\\Modules\\cafe.dll.abcdefgh=1\r\nD:\\ADDONS\\OTHER.DLL.zyxw=2\r\n";
    facts.sideBySide.listed = true;
    facts.sideBySide.folderNames = {
        L"x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.61259.0_none_a1b2c3",
        L"x86_microsoft.vc90.crt_1fc8b3b9a1e18e3b_9.0.30729.6161_none_50934f2ebcb7eb57"};
    facts.systemRuntimes = {{L"msvcr100.dll", L"10.0.40219.325"}};
    facts.program = {L"fsx.exe", L"C:\\FSX\\fsx.exe", true, L"10.0.61637.0", false, L""};
    facts.drives = {{L"simulator", L"C:\\FSX", true, 40ull << 30, L""},
                    {L"report", L"C:\\Tools", true, 40ull << 30, L""}};
    facts.title.name = L"Morvane Z-14 Serrin";
    facts.title.folders = {{L"SimObjects\\Airplanes\\Harrowmere Z14A", true, 3, 2, L""},
                           {L"SimObjects\\Airplanes\\Harrowmere Z14B", true, 1, 0, L""}};
    facts.gauges = {
        {L"Gauges\\Mesorin.dll", true, 123456, L"2026-12-12T23:51:46Z", L"1.2.0.7", ModuleKind::Dll32, false, L"", {}},
        {L"Gauges\\HarrowZ14.CAB", true, 4096, L"2026-12-12T23:51:46Z", L"", ModuleKind::NotRead, true, L"", {}}};
    facts.account = {L"pilot", L"Pilot", L""};
    facts.dotNet = {true, true, true, L""};
    facts.winTrust = {true, true, 0x23c00, L""};
    facts.crashes.recorded = true;
    facts.crashes.nowFileTime = 134415504000000000; // 2026-12-12 12:00 UTC
    RecordedRootFacts recorded;
    recorded.platform = SimPlatformFSX;
    recorded.location = facts.rootSource.location;
    recorded.recorded = true;
    recorded.folder = L"C:\\FSX\\";
    recorded.state = RecordedRootFacts::State::HoldsSimulator;
    RecordedRootFacts notRecorded;
    notRecorded.platform = SimPlatformFSXSE;
    notRecorded.location = {RegistryRoot::LocalMachine, L"SOFTWARE\\Dovetail Games\\FSX\\10.0", L"Install_Path"};
    facts.recordedRoots = {recorded, notRecorded};
    return facts;
}
