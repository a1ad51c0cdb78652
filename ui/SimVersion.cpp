#include "ui/SimVersion.h"

#include <utility>

#include "core/SimPlatform.h"
#include "platform/AppMessageBox.h"
#include "platform/ScreenScaling.h"
#include "res/resource.h"
#include "ui/Colours.h"

namespace {
// Each picture fills its box, as it did before screens were scaled.
constexpr DialogPicture kPictures[] = {
    {IDC_SELECT_BANNER, IDB_SELECT_BANNER, IDB_SELECT_BANNER_2X, true},
    {IDC_LOGO_FS2004, IDB_LOGO_FS2004, IDB_LOGO_FS2004_2X, true},
    {IDC_LOGO_FSX, IDB_LOGO_FSX, IDB_LOGO_FSX_2X, true},
    {IDC_LOGO_FSXSE, IDB_LOGO_FSXSE, IDB_LOGO_FSXSE_2X, true},
    {IDC_LOGO_PREPAR3D, IDB_LOGO_PREPAR3D, IDB_LOGO_PREPAR3D_2X, true},
};
} // namespace

CSimVersion::CSimVersion() : CDialogBase(IDD_SIMVERSION), m_pictures(kPictures) {}

void CSimVersion::DoDataExchange(CDataExchange& exchange)
{
    exchange.Control(IDC_CHK_FS2004, m_chkFS2004);
    exchange.Control(IDC_CHK_FSX, m_chkFSX);
    exchange.Control(IDC_CHK_FSXSE, m_chkFSXSE);
    exchange.Control(IDC_CHK_PREPAR3D, m_chkPrepar3D);
}

BOOL CSimVersion::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    m_hbrBack.Reset(CreateSolidBrush(kBackgroundColour));
    m_hbrWhite.Reset(CreateSolidBrush(kPanelColour));
    m_pictures.Draw(m_hWnd, Dpi());
    // Each box reads "Select" beside a picture: a screen reader names the simulator it picks instead.
    for (const auto& [box, code] : {std::pair{&m_chkFS2004, SimPlatformFS2004},
                                    {&m_chkFSX, SimPlatformFSX},
                                    {&m_chkFSXSE, SimPlatformFSXSE},
                                    {&m_chkPrepar3D, SimPlatformPrepar3Dv2}})
        m_accessibleNames.Name(box->GetSafeHwnd(), L"Select " + GetSimDisplayName(code));
    return TRUE;
}

void CSimVersion::OnDpiChanged(UINT dpi, const RECT& suggested)
{
    CDialogBase::OnDpiChanged(dpi, suggested);
    m_pictures.Draw(m_hWnd, Dpi());
}

bool CSimVersion::OnCommand(WORD controlId, WORD notifyCode, HWND control)
{
    if (notifyCode == BN_CLICKED) {
        switch (controlId) {
        case IDC_CHK_FS2004:
            OnClickedFS2004();
            return true;
        case IDC_CHK_FSX:
            OnClickedFSX();
            return true;
        case IDC_CHK_FSXSE:
            OnClickedFSXSE();
            return true;
        case IDC_CHK_PREPAR3D:
            OnClickedPrepar3D();
            return true;
        case IDOK:
            OnClickedNext();
            return true;
        default:
            break;
        }
    }
    return CDialogBase::OnCommand(controlId, notifyCode, control);
}

HBRUSH CSimVersion::OnCtlColor(HDC dc, HWND control, UINT kind)
{
    if (IsHighContrastOn())
        return nullptr;
    SetTextColor(dc, kTextColour);
    if (kind == CTLCOLOR_DLG)
        return m_hbrBack.Get();
    int id = GetDlgCtrlID(control);
    if (id == IDOK || id == IDCANCEL) {
        SetBkColor(dc, kBackgroundColour);
        return m_hbrBack.Get();
    }
    SetBkColor(dc, kPanelColour);
    return m_hbrWhite.Get();
}

void CSimVersion::OnClickedPlatformBox(CButton& box, int code)
{
    if (box.GetCheck() == BST_UNCHECKED) {
        m_nPlatform = SimPlatformNone;
        return;
    }
    m_nPlatform = code;
    for (CButton* other : {&m_chkFS2004, &m_chkFSX, &m_chkFSXSE, &m_chkPrepar3D}) {
        if (other != &box)
            other->SetCheck(BST_UNCHECKED);
    }
}

void CSimVersion::OnClickedFS2004()
{
    OnClickedPlatformBox(m_chkFS2004, SimPlatformFS2004);
}

void CSimVersion::OnClickedFSX()
{
    OnClickedPlatformBox(m_chkFSX, SimPlatformFSX);
}

void CSimVersion::OnClickedFSXSE()
{
    OnClickedPlatformBox(m_chkFSXSE, SimPlatformFSXSE);
}

void CSimVersion::OnClickedPrepar3D()
{
    OnClickedPlatformBox(m_chkPrepar3D, SimPlatformPrepar3Dv2);
}

void CSimVersion::OnClickedNext()
{
    if (m_nPlatform == SimPlatformNone) {
        AppMessageBox(L"Please select which simulator platform you are using.");
        return;
    }
    OnOK();
}
