#include "catalogue/TitleCatalogue.h"

#include <gtest/gtest.h>
#include <iterator>
#include <set>

namespace {
struct Answer {
    TitleResult result;
    std::vector<std::wstring> folders;
    std::vector<std::wstring> files;
    std::wstring refusal;
};

Answer Ask(int title, int platform)
{
    Answer answer{TitleInvalid, {L"untouched"}, {L"untouched"}, L"untouched"};
    answer.result = GetTitleEntry(title, platform, answer.folders, answer.files, answer.refusal);
    return answer;
}

const wchar_t* const kFsxOnly = L"The %s is only compatible with Microsoft Flight Simulator X, Microsoft Flight "
                                L"Simulator X Steam Edition and Lockheed Martin Prepar3D V2.\n\nTest Cannot continue.";
const wchar_t* const kFs2004Only = L"The %s is only compatible with Flight Simulator 2004.\n\nTest Cannot continue.";
const wchar_t* const kNotP3D = L"The %s is not compatible with Lockheed Martin Prepar3D.\n\nTest Cannot continue.";

const wchar_t* const kAccepted = nullptr;

std::wstring Refusal(const wchar_t* pattern, const wchar_t* name)
{
    std::wstring text = pattern;
    text.replace(text.find(L"%s"), 2, name);
    return text;
}

// What each title answers on Flight Simulator 2004 (9), FSX (10), FSX Steam Edition (11) and Prepar3D v2 (12):
// the refusal shown, or kAccepted. Written out rather than derived from the catalogue's classes, so that a
// title moved to the wrong class shows here.
struct TitleAnswers {
    int title;
    const wchar_t* name;
    const wchar_t* onPlatform[4];
};

const TitleAnswers kEveryTitle[] = {
    {1, L"Quorvel Panel Set", {kFsxOnly, kAccepted, kAccepted, kAccepted}},
    {2, L"Ostrel Q7 Unit", {kFsxOnly, kAccepted, kAccepted, kAccepted}},
    {3, L"Pellimor Avel", {kFsxOnly, kAccepted, kAccepted, kAccepted}},
    {4, L"Vastrand Fennick", {kFsxOnly, kAccepted, kAccepted, kAccepted}},
    {5, L"Orrigan Tamsel 40", {kFsxOnly, kAccepted, kAccepted, kAccepted}},
    {6, L"Wendrel Norrow J7", {kFsxOnly, kAccepted, kAccepted, kAccepted}},
    {7, L"Morvane Z-14 Serrin", {kFsxOnly, kAccepted, kAccepted, kAccepted}},
    {8, L"Hallesk XR9 Vessent", {kFsxOnly, kAccepted, kAccepted, kAccepted}},
    {9, L"Drovian 62R V2", {kFsxOnly, kAccepted, kAccepted, kAccepted}},
    {10, L"Elbrick Vandle", {kAccepted, kAccepted, kAccepted, kNotP3D}},
    {11, L"Brannoch K-3 Service", {kAccepted, kAccepted, kAccepted, kNotP3D}},
    {12, L"Kestany Dorrel 52", {kAccepted, kAccepted, kAccepted, kNotP3D}},
    {13, L"Tolvane Ferrant 8", {kAccepted, kFs2004Only, kFs2004Only, kFs2004Only}},
    {14, L"Ombrell Cassir 66", {kAccepted, kFs2004Only, kFs2004Only, kFs2004Only}},
    {15, L"Zarrow Ambrin", {kAccepted, kAccepted, kAccepted, kNotP3D}},
    {16, L"Drennick Tarrock Mk1", {kAccepted, kAccepted, kAccepted, kNotP3D}},
    {17, L"Drennick Tarrock Mk2", {kAccepted, kAccepted, kAccepted, kNotP3D}},
    {18, L"Drennick Tarrock Mk3", {kAccepted, kAccepted, kAccepted, kNotP3D}},
    {19, L"Lustrane Quill", {kAccepted, kAccepted, kAccepted, kNotP3D}},
    {20, L"Vantroe 81 Executive", {kAccepted, kFs2004Only, kFs2004Only, kFs2004Only}},
    {21, L"Drovian 62R V1", {kAccepted, kFs2004Only, kFs2004Only, kFs2004Only}},
    {22, L"Halvik J-5 Bressan", {kAccepted, kFs2004Only, kFs2004Only, kFs2004Only}},
};
} // namespace

TEST(TitleCatalogue, TitleTextsInOrder)
{
    EXPECT_STREQ(g_strTitles[0], L"Select");
    EXPECT_STREQ(g_strTitles[1], L"Quorvel Panel Set");
    EXPECT_STREQ(g_strTitles[7], L"Morvane Z-14 Serrin");
    EXPECT_STREQ(g_strTitles[13], L"Tolvane Ferrant 8");
    EXPECT_STREQ(g_strTitles[22], L"Halvik J-5 Bressan");
}

TEST(TitleCatalogue, EveryTitleOnEveryPlatform)
{
    ASSERT_EQ(std::size(kEveryTitle), size_t(kTitleCount));
    for (size_t row = 0; row < std::size(kEveryTitle); ++row) {
        const int title = kEveryTitle[row].title;
        ASSERT_EQ(title, int(row) + 1);
        for (int platform : {9, 10, 11, 12}) {
            const Answer answer = Ask(title, platform);
            const wchar_t* refusal = kEveryTitle[row].onPlatform[platform - 9];
            SCOPED_TRACE(testing::Message() << "title " << title << " platform " << platform);
            if (refusal) {
                EXPECT_EQ(answer.result, TitleRefused);
                EXPECT_EQ(answer.refusal, Refusal(refusal, kEveryTitle[row].name));
                EXPECT_EQ(answer.folders, std::vector<std::wstring>{L"untouched"});
                continue;
            }
            ASSERT_EQ(answer.result, TitleAccepted);
            EXPECT_GE(answer.folders.size(), 1u);
            EXPECT_LE(answer.folders.size(), 3u);
            EXPECT_GE(answer.files.size(), 1u);
            EXPECT_LE(answer.files.size(), 5u);
            EXPECT_EQ(answer.refusal, L"untouched");
            const std::wstring folderStem = platform == 9 ? L"Aircraft\\" : L"";
            for (const auto& folder : answer.folders) {
                if (platform == 9)
                    EXPECT_EQ(folder.rfind(L"Aircraft\\", 0), 0u) << std::string(folder.begin(), folder.end());
                else
                    EXPECT_TRUE(folder.rfind(L"SimObjects\\Airplanes\\", 0) == 0 ||
                                folder.rfind(L"Harrowmere\\", 0) == 0);
            }
            for (const auto& file : answer.files) {
                const std::wstring extension = file.substr(file.rfind(L'.'));
                if (platform == 9)
                    EXPECT_EQ(extension, L".gau");
                else
                    EXPECT_TRUE(extension == L".dll" || extension == L".CAB");
            }
            EXPECT_EQ(std::set<std::wstring>(answer.files.begin(), answer.files.end()).size(), answer.files.size());
        }
        // FSX and its Steam Edition always answer alike.
        const Answer fsx = Ask(title, 10), steam = Ask(title, 11);
        EXPECT_EQ(fsx.result, steam.result);
        EXPECT_EQ(fsx.folders, steam.folders);
        EXPECT_EQ(fsx.files, steam.files);
    }
}

TEST(TitleCatalogue, InvalidIndexesTouchNothing)
{
    for (int title : {0, -1, 23, 1000}) {
        for (int platform : {9, 10, 11, 12, 0}) {
            const Answer answer = Ask(title, platform);
            EXPECT_EQ(answer.result, TitleInvalid) << title;
            EXPECT_EQ(answer.folders, std::vector<std::wstring>{L"untouched"});
            EXPECT_EQ(answer.refusal, L"untouched");
        }
    }
}

TEST(TitleCatalogue, ListsAsWritten)
{
    const Answer z14 = Ask(7, 12);
    ASSERT_EQ(z14.result, TitleAccepted);
    EXPECT_EQ(z14.folders, (std::vector<std::wstring>{L"SimObjects\\Airplanes\\Harrowmere Z14A",
                                                      L"SimObjects\\Airplanes\\Harrowmere Z14B",
                                                      L"SimObjects\\Airplanes\\Harrowmere Z14C"}));
    EXPECT_EQ(z14.files,
              (std::vector<std::wstring>{L"Gauges\\HMRadioSet.CAB", L"Gauges\\HarrowZ14.CAB", L"Gauges\\HMNavset.CAB",
                                         L"Gauges\\Z14Panel.dll", L"Gauges\\Mesorin.dll"}));
    for (int title : {3, 5, 6, 7, 9})
        EXPECT_EQ(Ask(title, 10).files.back(), L"Gauges\\Mesorin.dll") << title;

    const Answer xr9 = Ask(8, 11);
    EXPECT_EQ(xr9.files,
              (std::vector<std::wstring>{L"SimObjects\\Airplanes\\Harrowmere-Corriden XR9\\panel\\XR9Panel.dll",
                                         L"SimObjects\\Airplanes\\Harrowmere-Corriden XR9\\panel\\XRN.CAB",
                                         L"SimObjects\\Airplanes\\Harrowmere-Corriden XR9\\panel\\HM-XR9.CAB",
                                         L"Gauges\\KV-30.dll"}));
    EXPECT_EQ(Ask(1, 10).folders, std::vector<std::wstring>{L"Harrowmere\\Quorvel"});
    EXPECT_EQ(Ask(22, 9).folders, std::vector<std::wstring>{L"Aircraft\\HM J5"});
    EXPECT_EQ(Ask(22, 9).files, std::vector<std::wstring>{L"Gauges\\HMJ5.gau"});

    // Titles 16 to 18 share the first folder and differ in the second and the file.
    for (int platform : {9, 10}) {
        const std::wstring shared = platform == 9 ? L"Aircraft\\HM Tarrock" : L"SimObjects\\Airplanes\\HM Tarrock";
        for (int title : {16, 17, 18}) {
            const Answer answer = Ask(title, platform);
            ASSERT_EQ(answer.folders.size(), 2u);
            EXPECT_EQ(answer.folders[0], shared);
            EXPECT_EQ(answer.folders[1], shared + L" Mk" + std::to_wstring(title - 15));
        }
    }
    // A NotOnPrepar3D title uses the same folder names on both families.
    for (int title : {10, 11, 12, 15, 16, 17, 18, 19}) {
        const Answer fs9 = Ask(title, 9), fsx = Ask(title, 10);
        ASSERT_EQ(fs9.folders.size(), fsx.folders.size());
        for (size_t i = 0; i < fs9.folders.size(); ++i)
            EXPECT_EQ(fs9.folders[i].substr(9), fsx.folders[i].substr(21)) << title;
    }
    EXPECT_EQ(Ask(20, 10).refusal.rfind(L"The Vantroe 81 Executive is only compatible", 0), 0u);
}
