#pragma once
#include <string>

#include "checks/common/SupportFacts.h"
#include "checks/trust/TrustIndex.h"

// Whether the chosen title is installed whole: its folders, its gauge files present and loadable by the
// 32-bit simulator, and no gauge module that the simulator was told never to load.
// The trust answers are looked up in the given index, read from facts.trust once for the whole section;
// without one the check reads its own.
void CheckTitle(const SupportFacts& facts, SupportFindings& findings);
void CheckTitle(const SupportFacts& facts, const TrustIndex& trust, SupportFindings& findings);

// "Title folders of the {title}:" and each folder's state, with a blank line after; nothing for a
// subject without title folders.
void DescribeTitleFolders(const SupportFacts& facts, SupportFindings& findings);

// A title with folders of which none is in the simulator folder: not installed there at all.
bool NoneOfItsFolders(const TitleFacts& title);

// Where a gauge file named by the catalogue lies: under the simulator folder.
std::wstring GaugePath(const SupportFacts& facts, const std::wstring& file);

// A gauge file the simulator loads as a module (.dll, .gau), as against a cabinet (.CAB) or other file.
bool IsGaugeModule(const std::wstring& file);
bool IsGaugeCabinet(const std::wstring& file);
