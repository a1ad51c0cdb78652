#include "ui/RepairDlg.h"

#include <algorithm>

#include "repairs/FileSwap_win.h"
#include "repairs/RepairOutcome.h"
#include "res/resource.h"

namespace {
constexpr size_t kChoices = IDC_REPAIR_CHOICE_LAST - IDC_REPAIR_CHOICE_FIRST + 1;
}

CRepairDlg::CRepairDlg(const std::vector<RepairOffer>& offers, std::wstring stamp)
    : CDialogBase(IDD_REPAIR), m_offers(offers), m_stamp(std::move(stamp))
{
}

BOOL CRepairDlg::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    for (size_t i = 0; i < m_offers.size() && i < kChoices; ++i) {
        HWND box = GetDlgItem(IDC_REPAIR_CHOICE_FIRST + static_cast<int>(i));
        const RepairOffer& offer = m_offers[i];
        // A button's text takes "&" to mark its access key; a path's own "&" is doubled to show as itself.
        std::wstring text;
        for (const wchar_t c : DescribeRepairChoice(offer, BackupName(offer.path, m_stamp)))
            text += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
        SetWindowTextW(box, text.c_str());
        SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
        ShowWindow(box, SW_SHOW);
    }
    FitToOffers();
    return TRUE;
}

// The template has room for every kind of repair; the dialog ends below the last one offered.
void CRepairDlg::FitToOffers()
{
    const size_t shown = std::min(std::max<size_t>(m_offers.size(), 1), kChoices);
    RECT last = {}, hidden = {};
    GetWindowRect(GetDlgItem(IDC_REPAIR_CHOICE_FIRST + static_cast<int>(shown) - 1), &last);
    GetWindowRect(GetDlgItem(IDC_REPAIR_CHOICE_LAST), &hidden);
    const int unused = hidden.bottom - last.bottom;
    if (unused <= 0)
        return;
    for (const int id : {IDOK, IDCANCEL}) {
        RECT button = {};
        GetWindowRect(GetDlgItem(id), &button);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&button), 2);
        SetWindowPos(GetDlgItem(id), nullptr, button.left, button.top - unused, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - unused,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CRepairDlg::OnOK()
{
    chosen.clear();
    for (size_t i = 0; i < m_offers.size() && i < kChoices; ++i)
        if (SendMessageW(GetDlgItem(IDC_REPAIR_CHOICE_FIRST + static_cast<int>(i)), BM_GETCHECK, 0, 0) == BST_CHECKED)
            chosen.push_back(m_offers[i]);
    CDialogBase::OnOK();
}
