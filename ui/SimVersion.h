#pragma once
#include "platform/AccessibleNames.h"
#include "platform/DialogBase.h"
#include "platform/DialogPictures.h"
#include "platform/UniqueHandles.h"

// The platform dialog: one of four boxes ticked, then "Next". IDOK only with m_nPlatform 9 to 12.
class CSimVersion : public CDialogBase {
public:
    CSimVersion();

    UniqueBrush m_hbrBack;
    UniqueBrush m_hbrWhite;
    CButton m_chkFS2004;
    CButton m_chkFSX;
    CButton m_chkFSXSE;
    CButton m_chkPrepar3D;
    int m_nPlatform = 0;

protected:
    void DoDataExchange(CDataExchange& exchange) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD controlId, WORD notifyCode, HWND control) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT kind) override;
    void OnDpiChanged(UINT dpi, const RECT& suggested) override;

    void OnClickedFS2004();
    void OnClickedFSX();
    void OnClickedFSXSE();
    void OnClickedPrepar3D();
    void OnClickedNext();

private:
    // Keeps one box ticked at most: a ticked box takes the code and clears the others.
    void OnClickedPlatformBox(CButton& box, int code);

    CDialogPictures m_pictures;
    CAccessibleNames m_accessibleNames;
};
