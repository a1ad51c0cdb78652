#pragma once
#include <string>
#include <vector>

// The list texts of the title list: index 0 "Select" stands for no title, 1 to 22 are the titles.
constexpr int kTitleCount = 22;
extern const wchar_t* const g_strTitles[kTitleCount + 1];

// On which platforms a title may be tested.
enum class TitleClass {
    FsxFamilyOnly,
    NotOnPrepar3D,
    Fs2004Only,
};

enum TitleResult {
    TitleInvalid,
    TitleRefused,
    TitleAccepted,
};

// The class of a title index in 1..22.
TitleClass GetTitleClass(int title);

// Decides a title for a platform. Accepted: folders and files are replaced by the title's lists for
// the platform's family. Refused: refusal holds the text to show. Invalid (index outside 1..22):
// nothing is touched.
TitleResult GetTitleEntry(int title, int platform, std::vector<std::wstring>& folders, std::vector<std::wstring>& files,
                          std::wstring& refusal);

// The title's folders as a customer would copy them into a simulator the platform dialog does not
// offer: those of the FSX family, from which the newer simulators descend, or Flight Simulator 2004's
// for a title made for it alone. Empty for an index outside 1..22.
std::vector<std::wstring> GetTitleFoldersElsewhere(int title);
