#pragma once
#include <string>

// The whole report on FSX, run by report_growth.exe as the growth lines run it, on inputs made to hurt
// it; one line a case: time, peak working set, what the report became and how the child ended, beside
// the goal. tree is the title folder the bench laid: the cases' simulator folder is laid beside it.
void HostileLines(const std::wstring& tree, const char* build);
// The hostile line of a module of thousands of imports alone, with the header.
void HostileImportLines(const std::wstring& tree, const char* build);

// The hostile cases of damaged loader lists alone.
void DamagedListHostileLines(const std::wstring& tree, const char* build);
