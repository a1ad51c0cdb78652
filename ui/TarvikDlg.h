#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/DialogBase.h"
#include "platform/UniqueHandles.h"

// The main window: shows the platform and root, offers the titles, and writes the report.
// Start-up fills m_nPlatform, m_strSimName and m_strSimPath before running it.
class CTarvikDlg : public CDialogBase {
public:
    CTarvikDlg();

    bool WriteDataReport();
    int CountFiles(std::wstring folderPath, int& folderCount);
    std::wstring GetDllXmlSection();

    HICON m_hIcon;
    UniqueBrush m_hbrBack;
    UniqueBrush m_hbrWhite;
    std::wstring m_strIntroTxt;
    std::wstring m_strSimPath;
    std::wstring m_strSimName;
    std::wstring m_strAppDir;
    CComboBox m_cbTitle;
    std::wstring m_strSimTitle;
    std::wstring m_strSimPathTxt;
    std::vector<std::wstring> m_vecFolders;
    std::vector<std::wstring> m_vecFiles;
    int m_nPlatform = 0;
    CButton m_btnStart;
    std::wstring m_strStartTxt;
    CProgressCtrl m_ctlProgress;
    int m_nTitle = 0;
    int m_nFolderCount = 0;
    int m_nFileCount = 0;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD controlId, WORD notifyCode, HWND control) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT kind) override;
    bool OnSysCommand(WPARAM command, LPARAM lParam) override;
    bool OnPaint() override;
    HICON OnQueryDragIcon() override;

    void OnSelchangeTitle();
    void OnBnClickedStart();

private:
    void ReturnToOpenedState();
};
