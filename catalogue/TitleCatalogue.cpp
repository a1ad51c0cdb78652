#include "catalogue/TitleCatalogue.h"

#include <iterator>

#include "core/SimPlatform.h"
#include "core/TextFormat.h"

const wchar_t* const g_strTitles[kTitleCount + 1] = {
    L"Select",
    L"Quorvel Panel Set",
    L"Ostrel Q7 Unit",
    L"Pellimor Avel",
    L"Vastrand Fennick",
    L"Orrigan Tamsel 40",
    L"Wendrel Norrow J7",
    L"Morvane Z-14 Serrin",
    L"Hallesk XR9 Vessent",
    L"Drovian 62R V2",
    L"Elbrick Vandle",
    L"Brannoch K-3 Service",
    L"Kestany Dorrel 52",
    L"Tolvane Ferrant 8",
    L"Ombrell Cassir 66",
    L"Zarrow Ambrin",
    L"Drennick Tarrock Mk1",
    L"Drennick Tarrock Mk2",
    L"Drennick Tarrock Mk3",
    L"Lustrane Quill",
    L"Vantroe 81 Executive",
    L"Drovian 62R V1",
    L"Halvik J-5 Bressan",
};

namespace {
enum class Family { FS2004, FSX };

// One title on one platform family; the lists end at the first null entry.
struct TitleLists {
    int title;
    Family family;
    const wchar_t* folders[4];
    const wchar_t* files[6];
};

const TitleLists kTitleLists[] = {
    {1, Family::FSX, {L"Harrowmere\\Quorvel"}, {L"Gauges\\QuorvelRadio.dll", L"Gauges\\HarrowQuorvel.CAB"}},
    {2, Family::FSX, {L"Harrowmere\\Ostrel Q7"}, {L"Gauges\\OstrelCore.dll", L"Gauges\\HarrowOstrel.CAB"}},
    {3,
     Family::FSX,
     {L"SimObjects\\Airplanes\\Tamberlow Avel"},
     {L"SimObjects\\Airplanes\\Tamberlow Avel\\panel\\Avel.dll", L"Gauges\\Mesorin.dll"}},
    {4,
     Family::FSX,
     {L"SimObjects\\Airplanes\\HM Fennick"},
     {L"SimObjects\\Airplanes\\HM Fennick\\panel\\FennickPanel.dll",
      L"SimObjects\\Airplanes\\HM Fennick\\panel\\HMFennick.CAB"}},
    {5,
     Family::FSX,
     {L"SimObjects\\Airplanes\\Harrowmere Tamsel"},
     {L"SimObjects\\Airplanes\\Harrowmere Tamsel\\panel\\HMTamsel.dll", L"Gauges\\Mesorin.dll"}},
    {6,
     Family::FSX,
     {L"SimObjects\\Airplanes\\Harrowmere Norrow"},
     {L"SimObjects\\Airplanes\\Harrowmere Norrow\\panel\\HMNorrow.CAB", L"Gauges\\Mesorin.dll"}},
    {7,
     Family::FSX,
     {L"SimObjects\\Airplanes\\Harrowmere Z14A", L"SimObjects\\Airplanes\\Harrowmere Z14B",
      L"SimObjects\\Airplanes\\Harrowmere Z14C"},
     {L"Gauges\\HMRadioSet.CAB", L"Gauges\\HarrowZ14.CAB", L"Gauges\\HMNavset.CAB", L"Gauges\\Z14Panel.dll",
      L"Gauges\\Mesorin.dll"}},
    {8,
     Family::FSX,
     {L"SimObjects\\Airplanes\\Harrowmere-Corriden XR9"},
     {L"SimObjects\\Airplanes\\Harrowmere-Corriden XR9\\panel\\XR9Panel.dll",
      L"SimObjects\\Airplanes\\Harrowmere-Corriden XR9\\panel\\XRN.CAB",
      L"SimObjects\\Airplanes\\Harrowmere-Corriden XR9\\panel\\HM-XR9.CAB", L"Gauges\\KV-30.dll"}},
    {9,
     Family::FSX,
     {L"SimObjects\\Airplanes\\HM D62"},
     {L"SimObjects\\Airplanes\\HM D62\\panel\\HMDrovian.dll", L"SimObjects\\Airplanes\\HM D62\\panel\\HM_D62.CAB",
      L"Gauges\\Mesorin.dll"}},
    {10, Family::FS2004, {L"Aircraft\\HM Vandle Classic", L"Aircraft\\HM Vandle Digital"}, {L"Gauges\\HMVandle.gau"}},
    {10,
     Family::FSX,
     {L"SimObjects\\Airplanes\\HM Vandle Classic", L"SimObjects\\Airplanes\\HM Vandle Digital"},
     {L"Gauges\\HMVandleX.dll"}},
    {11, Family::FS2004, {L"Aircraft\\HM K3"}, {L"Gauges\\HMK3.gau"}},
    {11, Family::FSX, {L"SimObjects\\Airplanes\\HM K3"}, {L"Gauges\\HMK3X.dll"}},
    {12, Family::FS2004, {L"Aircraft\\HM Dorrel 52A", L"Aircraft\\HM Dorrel 52B"}, {L"Gauges\\HMD52.gau"}},
    {12,
     Family::FSX,
     {L"SimObjects\\Airplanes\\HM Dorrel 52A", L"SimObjects\\Airplanes\\HM Dorrel 52B"},
     {L"Gauges\\HMD52X.dll"}},
    {13, Family::FS2004, {L"Aircraft\\HM Tolvane Ferrant"}, {L"Gauges\\HMFerrant.gau"}},
    {14, Family::FS2004, {L"Aircraft\\HM Cassir"}, {L"Gauges\\HMCassir.gau"}},
    {15, Family::FS2004, {L"Aircraft\\HM Zarrow Ambrin", L"Aircraft\\HM Zarrow Vesk"}, {L"Gauges\\HMAmbrinV2.gau"}},
    {15,
     Family::FSX,
     {L"SimObjects\\Airplanes\\HM Zarrow Ambrin", L"SimObjects\\Airplanes\\HM Zarrow Vesk"},
     {L"Gauges\\HMAmbrinX.dll"}},
    {16, Family::FS2004, {L"Aircraft\\HM Tarrock", L"Aircraft\\HM Tarrock Mk1"}, {L"Gauges\\HMTarrock1.gau"}},
    {16,
     Family::FSX,
     {L"SimObjects\\Airplanes\\HM Tarrock", L"SimObjects\\Airplanes\\HM Tarrock Mk1"},
     {L"Gauges\\HMTarrock1X.dll"}},
    {17, Family::FS2004, {L"Aircraft\\HM Tarrock", L"Aircraft\\HM Tarrock Mk2"}, {L"Gauges\\HMTarrock2.gau"}},
    {17,
     Family::FSX,
     {L"SimObjects\\Airplanes\\HM Tarrock", L"SimObjects\\Airplanes\\HM Tarrock Mk2"},
     {L"Gauges\\HMTarrock2X.dll"}},
    {18, Family::FS2004, {L"Aircraft\\HM Tarrock", L"Aircraft\\HM Tarrock Mk3"}, {L"Gauges\\HMTarrock3.gau"}},
    {18,
     Family::FSX,
     {L"SimObjects\\Airplanes\\HM Tarrock", L"SimObjects\\Airplanes\\HM Tarrock Mk3"},
     {L"Gauges\\HMTarrock3X.dll"}},
    {19, Family::FS2004, {L"Aircraft\\HM Quill"}, {L"Gauges\\HMQuill.gau"}},
    {19, Family::FSX, {L"SimObjects\\Airplanes\\HM Quill"}, {L"Gauges\\HMQuillX.dll"}},
    {20, Family::FS2004, {L"Aircraft\\HM Vantroe 81"}, {L"Gauges\\HMVantroe.gau"}},
    {21, Family::FS2004, {L"Aircraft\\HM D-62"}, {L"Gauges\\HMD62v1.gau"}},
    {22, Family::FS2004, {L"Aircraft\\HM J5"}, {L"Gauges\\HMJ5.gau"}},
};

template <size_t N> std::vector<std::wstring> ListOf(const wchar_t* const (&entries)[N])
{
    std::vector<std::wstring> list;
    for (const wchar_t* entry : entries) {
        if (!entry)
            break;
        list.emplace_back(entry);
    }
    return list;
}
} // namespace

TitleClass GetTitleClass(int title)
{
    if (title >= 1 && title <= 9)
        return TitleClass::FsxFamilyOnly;
    switch (title) {
    case 13:
    case 14:
    case 20:
    case 21:
    case 22:
        return TitleClass::Fs2004Only;
    default:
        return TitleClass::NotOnPrepar3D;
    }
}

TitleResult GetTitleEntry(int title, int platform, std::vector<std::wstring>& folders, std::vector<std::wstring>& files,
                          std::wstring& refusal)
{
    if (title < 1 || title > kTitleCount)
        return TitleInvalid;

    const wchar_t* refusalPattern = nullptr;
    switch (GetTitleClass(title)) {
    case TitleClass::FsxFamilyOnly:
        if (platform == SimPlatformFS2004)
            refusalPattern = L"The %s is only compatible with Microsoft Flight Simulator X, Microsoft Flight "
                             L"Simulator X Steam Edition and Lockheed Martin Prepar3D V2.\n\nTest Cannot continue.";
        break;
    case TitleClass::Fs2004Only:
        if (platform != SimPlatformFS2004)
            refusalPattern = L"The %s is only compatible with Flight Simulator 2004.\n\nTest Cannot continue.";
        break;
    case TitleClass::NotOnPrepar3D:
        if (platform == SimPlatformPrepar3Dv2)
            refusalPattern = L"The %s is not compatible with Lockheed Martin Prepar3D.\n\nTest Cannot continue.";
        break;
    }
    if (refusalPattern) {
        refusal = FormatText(refusalPattern, {g_strTitles[title]});
        return TitleRefused;
    }

    const Family family = platform == SimPlatformFS2004 ? Family::FS2004 : Family::FSX;
    for (const TitleLists& lists : kTitleLists) {
        if (lists.title == title && lists.family == family) {
            folders = ListOf(lists.folders);
            files = ListOf(lists.files);
            return TitleAccepted;
        }
    }
    // Every accepted (title, family) has lists; reaching here means the table lost a row.
    return TitleInvalid;
}

std::vector<std::wstring> GetTitleFoldersElsewhere(int title)
{
    for (const Family family : {Family::FSX, Family::FS2004})
        for (const TitleLists& lists : kTitleLists)
            if (lists.title == title && lists.family == family)
                return ListOf(lists.folders);
    return {};
}
