#pragma once
#include <string>

#include "checks/SupportFacts.h"

// Whether the chosen title is installed whole: its folders, its gauge files present and loadable by the
// 32-bit simulator, and no gauge module that the simulator was told never to load.
void CheckTitle(const SupportFacts& facts, SupportFindings& findings);

// "Title folders of the {title}:" and each folder's state, with a blank line after; nothing for a
// subject without title folders.
void DescribeTitleFolders(const SupportFacts& facts, SupportFindings& findings);

// A gauge file the simulator loads as a module (.dll, .gau), as against a cabinet (.CAB) or other file.
bool IsGaugeModule(const std::wstring& file);
bool IsGaugeCabinet(const std::wstring& file);
