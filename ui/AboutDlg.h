#pragma once
#include "platform/DialogBase.h"

// The About box of the system menu.
class CAboutDlg : public CDialogBase {
public:
    CAboutDlg();
};
