#pragma once
#include "checks/common/SupportFacts.h"

// Tarvik asks for administrator rights. A standard user who elevates it with another account's
// password runs it as that account: the roaming folder, HKEY_CURRENT_USER and the VirtualStore it
// reads are then the other account's, and the report describes the wrong lists and settings.
void CheckAccount(const SupportFacts& facts, SupportFindings& findings);
