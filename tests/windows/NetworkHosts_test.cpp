#include "probes/NetworkHosts_win.h"

#include <gtest/gtest.h>

#include <atomic>

// A host that never answers costs one bounded wait for the whole report, however many entries name
// it; other hosts and local paths are asked as usual.
TEST(NetworkHosts, EachHostAskedOnceWithABoundedWait)
{
    std::atomic<int> asked{0};
    std::atomic<int> returned{0};
    const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(release, nullptr);
    NetworkHosts hosts(300, [&](const std::wstring& path) {
        ++asked;
        if (path.starts_with(L"\\\\Silent\\"))
            WaitForSingleObject(release, 20000);
        ++returned;
    });
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(hosts.Answers(L"\\\\Silent\\share\\module" + std::to_wstring(i) + L".dll"));
    EXPECT_TRUE(hosts.Answers(L"\\\\other\\share\\a.dll"));
    EXPECT_TRUE(hosts.Answers(L"\\\\OTHER\\share\\b.dll"));
    EXPECT_TRUE(hosts.Answers(L"C:\\FSX\\Modules\\c.dll"));
    EXPECT_TRUE(hosts.Answers(L"\\\\.\\pipe\\d"));
    // One wait for the silent host, not fifty: the host is asked once, and so is the other.
    EXPECT_EQ(asked, 2);

    // The silent host answers at last, and its lookup is waited for, so that no thread of the test is still
    // blocked when the program exits: once, under the i386 emulation on a loaded machine, this program failed
    // its exit after its test had passed while that thread still slept.
    SetEvent(release);
    for (const DWORD released = GetTickCount(); returned < asked && GetTickCount() - released < 60000;)
        Sleep(10);
    EXPECT_EQ(returned, asked);
    CloseHandle(release);
}
