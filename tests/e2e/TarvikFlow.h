#pragma once
// One run of the real program from a clean start: no simulator in the registry, a new working
// folder, and the driver that works the program's windows.
#include <gtest/gtest.h>

#include "UiDriver.h"
#include "WineFixture.h"
#include "res/resource.h"

class TarvikFlow : public testing::Test {
protected:
    void SetUp() override
    {
        testfix::ForgetSimulators();
        work = testfix::MakeScratchFolder(L"flow");
    }
    void TearDown() override { testfix::ForgetSimulators(); }

    std::wstring ReportPath() const { return work + L"\\DataReport.txt"; }

    // Starts the program, ticks the platform's box and presses "Next".
    void ChoosePlatform(int platform)
    {
        ASSERT_TRUE(program.Start(work));
        HWND dialog = program.WaitForDialog(L"Select Simulator");
        ASSERT_TRUE(dialog);
        const int box = platform == 9 ? IDC_CHK_FS2004 : IDC_CHK_FS2004 + (platform - 9);
        UiDriver::Click(dialog, box);
        UiDriver::Click(dialog, IDOK);
    }

    HWND WaitForMainWindow() { return program.WaitForDialog(L"Tarvik Data Test"); }

    // Answers a message box with a button and returns its text.
    std::wstring Answer(const std::wstring& caption, int button = IDOK)
    {
        HWND box = program.WaitForDialog(caption);
        if (!box)
            return L"(no box captioned " + caption + L")";
        std::wstring text = UiDriver::MessageText(box);
        UiDriver::Click(box, button);
        return text;
    }

    std::wstring work;
    UiDriver program;
};
