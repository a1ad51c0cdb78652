#pragma once
#include <windows.h>
#include <oleacc.h>

#include <optional>
#include <string>

#include "platform/ShellFunctions.h"
#include "platform/UniqueHandles.h"

// Names for screen readers, given to controls whose own text does not say what they are (four boxes that
// all read "Select", each beside a simulator's picture). Windows keeps each name with its control; this
// object keeps the service that holds them, and COM for it, for as long as the dialog lives.
class CAccessibleNames {
public:
    CAccessibleNames() = default;
    // Names given through these services rather than the system's: Wine's do not keep names (E_NOTIMPL), so
    // its tests see what would be given through a recorder of their own.
    explicit CAccessibleNames(IAccPropServices* services)
    {
        services->AddRef();
        m_services.Reset(services);
    }

    // False where the system offers no such names (Windows XP without its accessibility update; Wine):
    // screen readers then read the control's own text.
    bool Name(HWND control, const std::wstring& name);

private:
    std::optional<late::ComInitialization> m_com; // from the first name on
    ComReference<IAccPropServices> m_services;
};
