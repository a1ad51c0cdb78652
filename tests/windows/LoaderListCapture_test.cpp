#include "tests/windows/WineFixture.h"
#include "probes/loaderlists/LoaderListFiles.h"
#include "report/ReportComposer.h"
#include "report/ReportEncoding.h"
#include "ui/TarvikDlg.h"

#include <gtest/gtest.h>

namespace {
class LoaderListTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_appData = GetAppDataFolder();
        for (const wchar_t* folder : {L"\\Microsoft\\FSX", L"\\Microsoft\\FSX-SE", L"\\Lockheed Martin\\Prepar3D",
                                      L"\\Lockheed Martin\\Prepar3D v2"}) {
            DeleteFileW((m_appData + folder + L"\\dll.xml").c_str());
            RemoveDirectoryW((m_appData + folder + L"\\dll.xml").c_str());
        }
    }
    void TearDown() override { SetUp(); }

    std::wstring Section(int platform)
    {
        CTarvikDlg dialog;
        dialog.m_nPlatform = platform;
        return dialog.GetDllXmlSection();
    }

    std::wstring m_appData;
};

const std::wstring kNotFound = L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                               L"Unable to locate dll.xml file in its normal location.";
} // namespace

TEST_F(LoaderListTest, AppDataFolder)
{
    wchar_t expected[MAX_PATH] = {};
    ASSERT_TRUE(GetEnvironmentVariableW(L"APPDATA", expected, MAX_PATH));
    EXPECT_EQ(m_appData, expected);
    EXPECT_NE(m_appData.back(), L'\\');
}

TEST_F(LoaderListTest, PerPlatform)
{
    testfix::WriteBytes(m_appData + L"\\Microsoft\\FSX-SE\\dll.xml", "<SimBase.Document>\r\n\r\n</SimBase.Document>");
    testfix::WriteBytes(m_appData + L"\\Lockheed Martin\\Prepar3D\\dll.xml", "");

    EXPECT_EQ(Section(9), L"nCONTENTS OF DLL.XML:\tN/A");
    EXPECT_EQ(Section(0), L"nCONTENTS OF DLL.XML:\tN/A");
    EXPECT_EQ(Section(10), kNotFound);
    const std::wstring steamPath = m_appData + L"\\Microsoft\\FSX-SE\\dll.xml";
    EXPECT_EQ(Section(11), L"\nPath to dll.xml file: " + steamPath +
                               L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                               L"<SimBase.Document>\n\n</SimBase.Document>\n\nEND CONTENTS OF DLL.XML\n\n");
    const std::wstring p3dPath = m_appData + L"\\Lockheed Martin\\Prepar3D\\dll.xml";
    EXPECT_EQ(Section(12), L"\nPath to dll.xml file: " + p3dPath +
                               L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                               L"\nEND CONTENTS OF DLL.XML\n\n");
}

// Prepar3D v2 keeps its list in a folder of its own, asked first; the first Prepar3D's folder only when
// the own one holds none.
TEST_F(LoaderListTest, Prepar3DV2Folder)
{
    const std::wstring firstPath = m_appData + L"\\Lockheed Martin\\Prepar3D\\dll.xml";
    testfix::WriteBytes(firstPath, "first\r\n");
    EXPECT_NE(Section(12).find(L"Path to dll.xml file: " + firstPath + L"\n"), std::wstring::npos);
    EXPECT_EQ(LoaderListFolderPath(12), m_appData + L"\\Lockheed Martin\\Prepar3D");

    const std::wstring v2Path = m_appData + L"\\Lockheed Martin\\Prepar3D v2\\dll.xml";
    testfix::WriteBytes(v2Path, "<SimBase.Document/>\r\n");
    EXPECT_EQ(Section(12), L"\nPath to dll.xml file: " + v2Path +
                               L"\nCONTENTS OF DLL.XML----------------------------------\n\n"
                               L"<SimBase.Document/>\n\nEND CONTENTS OF DLL.XML\n\n");
    EXPECT_EQ(LoaderListFolderPath(12), m_appData + L"\\Lockheed Martin\\Prepar3D v2");
    EXPECT_EQ(SimConfigPath(12), m_appData + L"\\Lockheed Martin\\Prepar3D v2\\Prepar3D.cfg");
    EXPECT_EQ(LoaderListFolderPath(9), L"");
}

// FSX Steam Edition installed alone keeps its list and configuration in boxed FSX's folder; beside a
// boxed FSX it keeps its own.
TEST_F(LoaderListTest, SteamEditionAloneUsesTheFsxFolder)
{
    testfix::ForgetSimulators();
    const std::wstring fsxPath = m_appData + L"\\Microsoft\\FSX\\dll.xml";
    testfix::WriteBytes(fsxPath, "<SimBase.Document/>\r\n");
    EXPECT_EQ(LoaderListFolderPath(11), m_appData + L"\\Microsoft\\FSX");
    EXPECT_EQ(SimConfigPath(11), m_appData + L"\\Microsoft\\FSX\\fsx.cfg");
    EXPECT_NE(Section(11).find(L"Path to dll.xml file: " + fsxPath + L"\n"), std::wstring::npos);

    testfix::RecordSimulatorRoot(10, L"C:\\FSX");
    EXPECT_EQ(LoaderListFolderPath(11), m_appData + L"\\Microsoft\\FSX-SE");
    EXPECT_EQ(SimConfigPath(11), m_appData + L"\\Microsoft\\FSX-SE\\fsx_se.cfg");
    testfix::ForgetSimulators();
}

TEST_F(LoaderListTest, BytesAboveAsciiAndEndMarker)
{
    testfix::WriteBytes(m_appData + L"\\Microsoft\\FSX\\dll.xml", std::string("caf\xe9\r\nend\x1A"
                                                                              "after\r\n"));
    const std::wstring section = Section(10);
    EXPECT_NE(section.find(L"caf\u00e9\nend\n\nEND CONTENTS"), std::wstring::npos);
    EXPECT_EQ(section.find(L"after"), std::wstring::npos);
}

// The list's text is read in the encoding it was saved in, whatever characters its names hold.
TEST_F(LoaderListTest, ListsInUtf8AndUtf16)
{
    const std::wstring names = L"\u00e9 \u0141 \u0414 \u65e5";
    std::string utf16 = "\xFF\xFE";
    for (wchar_t unit : L"<a>" + names + L"</a>\r\n") {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    const std::string files[] = {
        "\xEF\xBB\xBF<a>\xc3\xa9 \xc5\x81 \xd0\x94 \xe6\x97\xa5</a>\r\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xc3\xa9 \xc5\x81 \xd0\x94 \xe6\x97\xa5</a>\r\n",
        utf16,
    };
    for (const std::string& file : files) {
        testfix::WriteBytes(m_appData + L"\\Microsoft\\FSX\\dll.xml", file);
        EXPECT_NE(Section(10).find(L"<a>" + names + L"</a>\n\nEND CONTENTS"), std::wstring::npos)
            << testing::PrintToString(file);
    }
}

// The report takes the list as it is read, one block at a time: a CR LF split between two reads and
// an end marker in a later read give the same bytes as the list read whole.
TEST_F(LoaderListTest, ReportTakesTheListBlockByBlock)
{
    class PiecesSink : public ReportSink {
    public:
        std::string bytes;
        int pieces = 0;
        bool Write(const std::wstring& block) override
        {
            bytes += EncodeReportText(block, ReportEncoding::Utf8);
            ++pieces;
            return true;
        }
        ReportEncoding Encoding() const override { return ReportEncoding::Utf8; }
        bool WriteEncoded(std::string_view block) override
        {
            bytes += block;
            ++pieces;
            return true;
        }
    };
    const std::wstring path = m_appData + L"\\Microsoft\\FSX\\dll.xml";
    // The first read takes 64 KiB, so it ends between the CR and the LF of the first line.
    testfix::WriteBytes(path, std::string(65535, 'a') + "\r\n" + std::string(200000, 'b') + "\r\x1A" + "after\r\n");
    const std::wstring lines = std::wstring(65535, L'a') + L"\n" + std::wstring(200000, L'b') + L"\r\n";
    const std::wstring section = L"\nPath to dll.xml file: " + path +
                                 L"\nCONTENTS OF DLL.XML----------------------------------\n\n" + lines +
                                 L"\nEND CONTENTS OF DLL.XML\n\n";
    EXPECT_EQ(Section(10), section);

    CTarvikDlg dialog;
    dialog.m_nPlatform = 10;
    PiecesSink sink;
    ASSERT_TRUE(dialog.WriteDllXmlSection(sink));
    EXPECT_EQ(sink.bytes, EncodeReportText(L"\n\n" + section, ReportEncoding::Utf8));
    EXPECT_GE(sink.pieces, 5); // the header, four reads and the footer
}

TEST_F(LoaderListTest, UnreadableFileShowsTheErrorAndReturnsIt)
{
    const std::wstring path = m_appData + L"\\Microsoft\\FSX\\dll.xml";
    testfix::MakeFolders(path);
    testfix::MessageBoxWatcher boxes;
    const std::wstring section = Section(10);
    Sleep(200);
    const std::wstring expected =
        L"Could not get data from\n " + path + L"\ndue to:Access to " + path + L" was denied.";
    EXPECT_EQ(section, expected);
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"File Input Output Error");
}

TEST_F(LoaderListTest, LockedFileShowsSharingViolation)
{
    const std::wstring path = m_appData + L"\\Microsoft\\FSX\\dll.xml";
    testfix::WriteBytes(path, "<a/>\r\n");
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    testfix::MessageBoxWatcher boxes;
    const std::wstring section = Section(10);
    CloseHandle(holder);
    EXPECT_EQ(section, L"Could not get data from\n " + path +
                           L"\ndue to:Encountered a sharing violation while accessing " + path + L".");
}

// Without a roaming application-data folder there is no loader list to find: the section says so,
// without a box, rather than looking for a path built from a failure text.
TEST_F(LoaderListTest, NoAppDataFolder)
{
    const std::wstring shellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
    testfix::RegistryValueRestorer userFolder(HKEY_CURRENT_USER, shellFolders + L"User Shell Folders", L"AppData");
    testfix::RegistryValueRestorer folder(HKEY_CURRENT_USER, shellFolders + L"Shell Folders", L"AppData");
    // A drive that does not exist: the folder can be neither found nor made.
    for (const wchar_t* key : {L"User Shell Folders", L"Shell Folders"})
        testfix::SetRegistryText(HKEY_CURRENT_USER, shellFolders + key, L"AppData", L"Q:\\Nowhere\\Roaming");
    ASSERT_EQ(GetAppDataFolder(), L"No string found");

    // A relative "No string found\Microsoft\FSX\dll.xml" in the current folder is not taken for the list.
    const std::wstring work = testfix::MakeScratchFolder(L"noappdata");
    testfix::WriteBytes(work + L"\\No string found\\Microsoft\\FSX\\dll.xml", "<decoy/>\r\n");
    testfix::CurrentFolder inside(work);
    testfix::MessageBoxWatcher boxes;
    EXPECT_EQ(Section(10), kNotFound);
    EXPECT_EQ(Section(12), kNotFound);
    EXPECT_EQ(Section(9), L"nCONTENTS OF DLL.XML:\tN/A");
    Sleep(200);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A roaming folder that the user's settings name but that does not exist is not made by asking for it.
TEST_F(LoaderListTest, MissingAppDataFolderIsNotCreated)
{
    const std::wstring shellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
    testfix::RegistryValueRestorer userFolder(HKEY_CURRENT_USER, shellFolders + L"User Shell Folders", L"AppData");
    testfix::RegistryValueRestorer folder(HKEY_CURRENT_USER, shellFolders + L"Shell Folders", L"AppData");
    const std::wstring missing = testfix::MakeScratchFolder(L"roaming") + L"\\NotThere";
    for (const wchar_t* key : {L"User Shell Folders", L"Shell Folders"})
        testfix::SetRegistryText(HKEY_CURRENT_USER, shellFolders + key, L"AppData", missing);
    EXPECT_EQ(GetAppDataFolder(), L"No string found");
    EXPECT_FALSE(testfix::PathExists(missing));
}
