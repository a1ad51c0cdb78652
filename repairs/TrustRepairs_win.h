#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "repairs/RepairOutcome.h"

// Clears the flag kWinTrustOnlyPersonalTrust of the user's WinTrust State, when the value is still the one the
// report saw; the value is read back, and the old one written again if it does not read back as written.
// afterWrite: a fault a test puts between the write and its read-back (a value changed by another program), where
// no outside event can be timed to land.
RepairResult RepairWinTrustState(const RepairOffer& offer, const std::function<void()>& afterWrite = {});

// Takes the [Trusted] lines that answer "never" out of the simulator's configuration file (offer.path), the
// original kept beside it first (stamp "YYYYMMDD-HHMMSS").
RepairResult RepairMistrustedLines(const RepairOffer& offer, const std::wstring& stamp);

// Reads the configuration file afresh, whole, as RepairMistrustedLines would: true with the lines its repair would
// take out, or false with the sentence it would refuse with.
bool CountMistrustedLines(const std::wstring& path, size_t& lines, std::wstring& failure);
