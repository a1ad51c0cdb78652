#pragma once
#include "checks/modules/DotNetCheck.h"
#include "checks/trust/WinTrustCheck.h"

// The .NET Frameworks the registry records as installed, in both registry views (a 32-bit program
// is otherwise shown the Wow6432Node branch only).
DotNetFacts ReadDotNetFacts();

// The user's WinTrust Software Publishing State. Read only: the key is never created.
WinTrustFacts ReadWinTrustFacts();
