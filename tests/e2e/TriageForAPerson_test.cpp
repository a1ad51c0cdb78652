// TarvikTriage.exe as a support person uses it: double-clicked, or given a folder by drag and drop, with a console
// window of its own.
#include "tests/e2e/TarvikFlow.h"

#include <shlobj.h>

#include <optional>

namespace {
const char* const kReport = "Test Data Report\r\nCreated on: on Monday June 22, 2026 at 13:29:43\r\n\r\n"
                            "------------------------\r\n\r\nSUPPORT CHECKS\r\n\r\nProblems found: 0\r\n\r\n"
                            "Written by Tarvik 1.0.0.0\r\n";

class TriageForAPerson : public TarvikFlow {
protected:
    void SetUp() override
    {
        TarvikFlow::SetUp();
        m_desk = testfix::MakeScratchFolder(L"desk");
        testfix::WriteBytes(m_desk + L"\\Ticket 4411\\DataReport.txt", kReport);
        wchar_t documents[MAX_PATH] = {};
        ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, TRUE));
        m_runs = std::wstring(documents) + L"\\Tarvik triage";
        for (const std::wstring& name : testfix::NamesIn(m_runs))
            DeleteFileW((m_runs + L"\\" + name).c_str());
        // The page opens with the shell's "open" verb: in Notepad here, whose window shows that it did. The
        // page's class is put back after the flow.
        m_htmlClass.emplace(HKEY_CLASSES_ROOT, L".html", L"");
        SetClass(L".html", L"TarvikTestPage");
        SetClass(L"TarvikTestPage\\shell\\open\\command", L"notepad.exe \"%1\"");
    }
    void TearDown() override
    {
        program.EndStartedProcesses();
        m_htmlClass.reset();
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"TarvikTestPage");
        TarvikFlow::TearDown();
    }
    static void SetClass(const std::wstring& key, const std::wstring& value)
    {
        RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    // The files of the one run in the Documents folder, once its page is in place.
    std::vector<std::wstring> WaitForTheRunsFiles()
    {
        const DWORD start = GetTickCount();
        while (testfix::NamesIn(m_runs, L"*.html").empty() && GetTickCount() - start < UiDriver::kPatientMs)
            Sleep(50);
        return testfix::NamesIn(m_runs);
    }

    // The program keeps its window until a key is pressed: it is still there once its page is open, and a key
    // typed into its console ends it.
    void PressAKeyInItsConsole()
    {
        ASSERT_TRUE(program.IsRunning()) << "the window closed before anyone could read it";
        FreeConsole();
        ASSERT_TRUE(AttachConsole(program.ProcessId()));
        INPUT_RECORD key[2] = {};
        for (int i = 0; i < 2; ++i) {
            key[i].EventType = KEY_EVENT;
            key[i].Event.KeyEvent.bKeyDown = i == 0;
            key[i].Event.KeyEvent.wRepeatCount = 1;
            key[i].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
            key[i].Event.KeyEvent.uChar.UnicodeChar = L' ';
        }
        DWORD written = 0;
        const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_TRUE(WriteConsoleInputW(input, key, 2, &written));
        CloseHandle(input);
        FreeConsole();
    }

    std::wstring m_desk;
    std::wstring m_runs;
    std::optional<testfix::RegistryValueRestorer> m_htmlClass;
};
} // namespace

// Double-clicked: the folder picker asks for the desk, the page, the sheet and the JSON Lines are written in
// "Tarvik triage" in the Documents folder, the page opens, and the window waits for a key.
TEST_F(TriageForAPerson, DoubleClickedItAsksForTheFolderAndOpensThePage)
{
    ASSERT_TRUE(program.StartBeside(L"TarvikTriage.exe", L"", work, true));
    ASSERT_TRUE(program.ChooseFolder(m_desk));
    const std::vector<std::wstring> files = WaitForTheRunsFiles();
    ASSERT_EQ(files.size(), 3u) << testfix::Narrow(m_runs);
    const std::wstring page = files[1];
    EXPECT_TRUE(page.starts_with(L"triage ") && page.ends_with(L".html")) << testfix::Narrow(page);
    EXPECT_TRUE(files[0].ends_with(L".csv") && files[2].ends_with(L".jsonl"));
    EXPECT_NE(testfix::ReadBytes(m_runs + L"\\" + files[2]).find("\"ticket\":\"4411\""), std::string::npos);
    EXPECT_TRUE(program.WaitForStartedWindow(page + L" - Notepad")) << "the page was opened";
    ASSERT_NO_FATAL_FAILURE(PressAKeyInItsConsole());
    ASSERT_TRUE(program.WaitForExit());
    EXPECT_EQ(program.ExitCode(), 0u);
}

// Given the folder by drag and drop, or as cmd quotes a folder ending in a backslash ("C:\desk\" reaches the
// program as C:\desk"), it reads that folder without asking.
TEST_F(TriageForAPerson, GivenAFolderItReadsItWithoutAsking)
{
    ASSERT_TRUE(program.StartBeside(L"TarvikTriage.exe", L"\"" + m_desk + L"\\\"", work, true));
    const std::vector<std::wstring> files = WaitForTheRunsFiles();
    ASSERT_EQ(files.size(), 3u) << testfix::Narrow(m_runs);
    EXPECT_FALSE(program.WaitForDialog(L"Browse for Folder", 0));
    EXPECT_NE(testfix::ReadBytes(m_runs + L"\\" + files[2]).find("Ticket 4411"), std::string::npos);
    EXPECT_TRUE(program.WaitForStartedWindow(files[1] + L" - Notepad"));
    ASSERT_NO_FATAL_FAILURE(PressAKeyInItsConsole());
    ASSERT_TRUE(program.WaitForExit());
    EXPECT_EQ(program.ExitCode(), 0u);
}
