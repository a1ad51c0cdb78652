#include "checks/machine/ProgramFilesCheck.h"

#include <gtest/gtest.h>

TEST(LocateVirtualStore, UnderProgramFilesOnly)
{
    const std::vector<std::wstring> programFiles = {L"C:\\Program Files", L"C:\\Program Files (x86)"};
    const std::wstring local = L"C:\\Users\\pilot\\AppData\\Local";
    const struct {
        const wchar_t* sim;
        bool under;
        const wchar_t* folder;
        const wchar_t* store;
    } cases[] = {
        {L"C:\\Program Files (x86)\\Microsoft Games\\Microsoft Flight Simulator X\\", true, L"C:\\Program Files (x86)",
         L"C:\\Users\\pilot\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Microsoft Games\\Microsoft Flight "
         L"Simulator X"},
        {L"c:\\program files\\FSX", true, L"C:\\Program Files",
         L"C:\\Users\\pilot\\AppData\\Local\\VirtualStore\\program files\\FSX"},
        {L"C:\\FSX", false, L"", L""},
        {L"D:\\Program Files\\FSX", false, L"", L""},
    };
    for (const auto& c : cases) {
        const VirtualStoreFacts store = LocateVirtualStore(c.sim, programFiles, local);
        EXPECT_EQ(store.underProgramFiles, c.under) << testing::PrintToString(std::wstring(c.sim));
        EXPECT_EQ(store.programFilesFolder, c.folder);
        EXPECT_EQ(store.storePath, c.store);
    }
}
