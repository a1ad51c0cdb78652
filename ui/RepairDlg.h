#pragma once
#include <string>
#include <vector>

#include "checks/common/RepairOffer.h"
#include "platform/DialogBase.h"

// The "Repair" dialog: one ticked check box for each repair offered, saying what will change and where the
// original goes. "Repair" (IDOK) ends it with the ticked repairs in chosen; "Cancel" with none.
class CRepairDlg : public CDialogBase {
public:
    CRepairDlg(const std::vector<RepairOffer>& offers, std::wstring stamp);

    std::vector<RepairOffer> chosen;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void FitToOffers();

    const std::vector<RepairOffer>& m_offers;
    std::wstring m_stamp;
};
