#pragma once
#include <cstddef>
#include <string>

#include "repairs/FileSwap_win.h"
#include "repairs/RepairOutcome.h"

// Rewrites a damaged loader list (offer.path) as a well-formed one that holds every entry and every field the
// lenient reading recovered, in the file's own encoding, byte-order mark and line ends, its XML declaration naming
// that encoding. It is read afresh and made only when the recovery is still certain, and its text decodes and
// encodes back to the very bytes it had; the new file, read by XmlLite from its bytes, must be well-formed with
// the same entries, each field holding exactly the text between its tags in the old one, before it takes the
// original's place, which is kept beside it first (stamp "YYYYMMDD-HHMMSS").
// faults: what a test puts between the swap's steps.
RepairResult RepairLoaderList(const RepairOffer& offer, const std::wstring& stamp, const FileSwapFaults& faults = {});

// Reads the list afresh and works out its rewrite as RepairLoaderList would, writing nothing: true with the entries
// it would keep, or false with the sentence the repair would refuse with.
bool CheckLoaderListRewrite(const std::wstring& path, size_t& entries, std::wstring& failure);
