#pragma once
// One run of the real program from a clean start: no simulator in the registry, a new working
// folder, and the driver that works the program's windows.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/e2e/UiDriver.h"
#include "tests/windows/WineFixture.h"

class TarvikFlow : public testing::Test {
protected:
    // The first window of a run waits for the program to start, which under emulation on a busy machine
    // takes many seconds.
    static constexpr DWORD kFirstWindowTimeoutMs = 30000;

    void SetUp() override
    {
        testfix::ForgetSimulators();
        work = testfix::MakeScratchFolder(L"flow");
    }
    void TearDown() override { testfix::ForgetSimulators(); }

    std::wstring ReportPath() const { return work + L"\\DataReport.txt"; }

    // Starts a run of the program in folder, ticks the platform's box and presses "Next".
    static bool StartAndChoose(UiDriver& run, const std::wstring& folder, int platform)
    {
        if (!run.Start(folder))
            return false;
        HWND dialog = run.WaitForDialog(L"Select Simulator", kFirstWindowTimeoutMs);
        if (!dialog)
            return false;
        UiDriver::Click(dialog, IDC_CHK_FS2004 + (platform - 9));
        UiDriver::Click(dialog, IDOK);
        return true;
    }
    void ChoosePlatform(int platform) { ASSERT_TRUE(StartAndChoose(program, work, platform)); }

    HWND WaitForMainWindow() { return program.WaitForDialog(L"Tarvik Data Test"); }

    // Answers a message box with a button and returns its text. It returns once the box has gone, so
    // that a box of the same caption that follows is not taken for this one.
    std::wstring Answer(const std::wstring& caption, int button = IDOK)
    {
        HWND box = program.WaitForDialog(caption);
        if (!box)
            return L"(no box captioned " + caption + L")";
        std::wstring text = UiDriver::MessageText(box);
        UiDriver::Click(box, button);
        UiDriver::WaitUntilClosed(box);
        return text;
    }

    std::wstring work;
    UiDriver program;
};
