#pragma once
#include "checks/modules/DotNetCheck.h"
#include "checks/trust/WinTrustCheck.h"

// The .NET Frameworks the registry records as installed, in both registry views (a 32-bit program
// is otherwise shown the Wow6432Node branch only).
DotNetFacts ReadDotNetFacts();

// The key of the WinTrust Software Publishing State under HKEY_CURRENT_USER; its value State.
extern const wchar_t* const kWinTrustKey;

// The user's WinTrust Software Publishing State. Read only: the key is never created.
WinTrustFacts ReadWinTrustFacts();
