#pragma once
// A run on an FSX installation holding title 7 and a dll.xml whose first entry lost its end tag, so that
// its report offers "Repair...": for the flows that go through every window of the program.
#include <optional>

#include "probes/MachineSettings_win.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "tests/e2e/TarvikFlow.h"

class RepairableFlow : public TarvikFlow {
protected:
    void SetUp() override
    {
        TarvikFlow::SetUp();
        m_lists = GetAppDataFolder() + L"\\Microsoft\\FSX\\";
        RemoveLists();
        // The list is the only thing to repair, whatever an earlier flow in this prefix left: no fsx.cfg with
        // "never" lines, no WinTrust flag (its value put back after the flow).
        DeleteFileW((m_lists + L"fsx.cfg").c_str());
        m_state.emplace(HKEY_CURRENT_USER, kWinTrustKey, L"State");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kWinTrustKey, L"State");
        const std::wstring root = testfix::MakeInstallation(10, 10);
        testfix::WriteBytes(root + L"\\SimObjects\\Airplanes\\Harrowmere Z14A\\aircraft.cfg", "[fltsim.0]\r\n");
        testfix::WriteBytes(m_lists + L"dll.xml", kDamagedList);
        testfix::RecordSimulatorRoot(10, root);
    }
    void TearDown() override
    {
        RemoveLists();
        DeleteFileW((m_lists + L"fsx.cfg").c_str());
        m_state.reset();
        TarvikFlow::TearDown();
    }

    // Start-up on FSX up to the main window, or null when it does not open.
    HWND OpenMainWindow() { return StartAndChoose(program, work, 10) ? WaitForMainWindow() : nullptr; }

    std::string DllXml() const { return testfix::ReadBytes(m_lists + L"dll.xml"); }

    // Closes the viewer that the program opened on its report; false when none opened.
    bool CloseViewer() const
    {
        HWND viewer = program.WaitForViewer();
        if (viewer)
            EndProcessOf(viewer);
        return viewer != nullptr;
    }

    static constexpr const char* kDamagedList =
        "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n"
        "  <Launch.Addon>\r\n    <Name>Radar</Name>\r\n    <Path>Modules\\Radar.dll</Path>\r\n"
        "  <Launch.Addon>\r\n    <Name>Weather</Name>\r\n    <Path>Modules\\Weather.dll</Path>\r\n"
        "  </Launch.Addon>\r\n</SimBase.Document>\r\n";
    static constexpr const wchar_t* kSuccess =
        L"Software Data report for the Morvane Z-14 Serrin successfully created.";

private:
    void RemoveLists() const
    {
        DeleteFileW((m_lists + L"dll.xml").c_str());
        for (const std::wstring& copy : testfix::NamesIn(m_lists, L"*.bak"))
            DeleteFileW((m_lists + copy).c_str());
    }

    std::wstring m_lists;
    std::optional<testfix::RegistryValueRestorer> m_state;
};
