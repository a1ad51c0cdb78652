#include "app/TarvikApp.h"

#include <windows.h>
#include <commctrl.h>

#include "app/StartupSequence.h"
#include "core/SimPlatform.h"
#include "platform/FailureBox.h"
#include "probes/InstallVerifier_win.h"
#include "probes/SimLocator.h"
#include "report/ReportFile.h"
#include "ui/SimVersion.h"
#include "ui/TarvikDlg.h"

namespace {
// Start-up's questions answered with the program's dialogs, the registry and the file system.
class DesktopStartup : public StartupActions {
public:
    explicit DesktopStartup(CTarvikDlg& mainWindow) : m_mainWindow(mainWindow) {}

    bool ChoosePlatform(int& platform) override
    {
        CSimVersion platformDialog;
        if (platformDialog.DoModal() != IDOK)
            return false;
        platform = platformDialog.m_nPlatform;
        return true;
    }
    std::vector<SimRootCandidate> LookUpSimRoots(int platform) override { return ::LookUpSimRoots(platform); }
    bool VerifyInstallation(int platform, const std::wstring& root, int& presentCount) override
    {
        return platform == SimPlatformFS2004 ? VerifyFS2004Files(root, &presentCount)
                                             : VerifyFSXFiles(root, &presentCount);
    }
    bool AskYesNo(const std::wstring& text) override
    {
        return MessageBoxW(nullptr, text.c_str(), L"Data Test", MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    void ShowError(const std::wstring& text) override
    {
        MessageBoxW(nullptr, text.c_str(), L"Data Test", MB_OK | MB_ICONERROR);
    }
    void BrowseForFolder(const std::wstring& title, std::wstring& root) override { ::BrowseForFolder(title, root); }
    void AppendToReport(const std::wstring& text) override { ::AppendToReport(text); }
    void RunMainWindow(int platform, const std::wstring& simName, const std::wstring& simPath,
                       const SimRootSource& source) override
    {
        m_mainWindow.m_nPlatform = platform;
        m_mainWindow.m_strSimName = simName;
        m_mainWindow.m_strSimPath = simPath;
        m_mainWindow.m_rootSource = source;
        m_mainWindow.DoModal();
    }

private:
    CTarvikDlg& m_mainWindow;
};
} // namespace

bool CTarvikApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    try {
        CTarvikDlg mainWindow;
        DesktopStartup startup(mainWindow);
        return !RunStartupSequence(startup);
    } catch (...) {
        // Start-up is a boundary too: the user learns what failed, and the program ends normally.
        ShowFailureBox(nullptr, DescribeCurrentException(), L"During start-up.\n\nThis program will now close.");
        return true;
    }
}
