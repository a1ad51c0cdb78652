#include "tests/windows/WineFixture.h"
#include "probes/RegistryHelpers.h"
#include "probes/SimLocator.h"
#include "sim/SimRootLocations.h"

#include <gtest/gtest.h>

namespace {
const wchar_t* const kTestKey = L"Software\\TarvikTests\\Registry";

void SetValue(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

using testfix::ForgetSimulators;
using testfix::KeyExists;
using testfix::SetRegistryText;

class RegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\TarvikTests");
        ForgetSimulators();
    }
    void TearDown() override { SetUp(); }
};
} // namespace

TEST_F(RegistryTest, ReadRegStringValues)
{
    const std::wstring chars255(255, L'a');
    const std::wstring chars256(256, L'b');
    const std::wstring chars5000 = std::wstring(4999, L'c') + L"d";
    SetRegistryText(HKEY_CURRENT_USER, kTestKey, L"255", chars255);
    SetRegistryText(HKEY_CURRENT_USER, kTestKey, L"256", chars256);
    SetRegistryText(HKEY_CURRENT_USER, kTestKey, L"5000", chars5000);
    SetRegistryText(HKEY_CURRENT_USER, kTestKey, L"sentinel", L"No string found");
    SetRegistryText(HKEY_CURRENT_USER, kTestKey, L"empty", L"");
    const std::wstring expand = L"%SystemRoot%\\x";
    SetValue(HKEY_CURRENT_USER, kTestKey, L"expand", REG_EXPAND_SZ, expand.c_str(),
             static_cast<DWORD>((expand.size() + 1) * 2));
    DWORD number = 0x00410041; // would read as "AA" if the type were ignored
    SetValue(HKEY_CURRENT_USER, kTestKey, L"dword", REG_DWORD, &number, sizeof number);
    const wchar_t unterminated[] = {L'C', L':', L'\\', L'F'};
    SetValue(HKEY_CURRENT_USER, kTestKey, L"unterminated", REG_SZ, unterminated, sizeof unterminated);

    const struct {
        const wchar_t* name;
        std::wstring expected;
        std::wstring expectedAnyLength;
    } cases[] = {
        {L"255", chars255, chars255},
        {L"256", L"No string found", chars256},
        {L"5000", L"No string found", chars5000},
        {L"sentinel", L"No string found", L"No string found"},
        {L"empty", L"", L""},
        {L"expand", expand, expand},
        {L"dword", L"No string found", L"No string found"},
        {L"unterminated", L"C:\\F", L"C:\\F"},
        {L"missing", L"No string found", L"No string found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kTestKey, c.name), c.expected) << testing::PrintToString(c.name);
        EXPECT_EQ(ReadRegStringAnyLength(HKEY_CURRENT_USER, kTestKey, c.name), c.expectedAnyLength)
            << testing::PrintToString(c.name);
    }
}

TEST_F(RegistryTest, ReadingNeverCreatesKeys)
{
    const std::wstring missing = L"Software\\TarvikTests\\Missing\\Deeper";
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, missing, L"x"), L"No string found");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\TarvikTests\\Missing"));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, L"Software\\TarvikTests\\Missing", L"x"), L"No string found");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\TarvikTests\\Missing"));
    EXPECT_EQ(ReadRegStringAnyLength(HKEY_CURRENT_USER, missing, L"x"), L"No string found");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\TarvikTests\\Missing"));
    EXPECT_FALSE(RegKeyExists(missing));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, missing));

    // Looking up every simulator with nothing installed leaves no simulator key behind, in either
    // view of the registry.
    for (int platform : {9, 10, 11, 12})
        EXPECT_EQ(LookUpSimRoot(platform), L"No string found");
    for (int platform : {9, 10, 11, 12})
        for (const SimRootLocation& location : GetSimRootLocations(platform))
            for (REGSAM view : testfix::kBothViews)
                EXPECT_FALSE(KeyExists(testfix::RootKeyOf(location.root), location.keyPath, view))
                    << testing::PrintToString(location.keyPath) << " view " << view;
}

TEST_F(RegistryTest, DwordWriteReadDelete)
{
    const std::wstring key = L"Software\\TarvikTests\\Dword\\Inner";
    EXPECT_EQ(ReadRegDword(key, L"v"), 0xFFFFFFFFu);
    ASSERT_TRUE(WriteRegDword(key, L"v", 121));
    EXPECT_EQ(ReadRegDword(key, L"v"), 121u);
    ASSERT_TRUE(WriteRegDword(key, L"all", 0xFFFFFFFF));
    EXPECT_EQ(ReadRegDword(key, L"all"), 0xFFFFFFFFu);
    EXPECT_TRUE(RegKeyExists(key));
    EXPECT_EQ(DeleteRegKey(L"Software\\TarvikTests\\Dword"), ERROR_SUCCESS);
    EXPECT_FALSE(RegKeyExists(key));
    EXPECT_FALSE(RegKeyExists(L"Software\\TarvikTests\\Dword"));
    EXPECT_EQ(DeleteRegKey(L"Software\\TarvikTests\\Dword"), 0);
    EXPECT_TRUE(RegKeyExists(L"Software\\TarvikTests"));
}

TEST_F(RegistryTest, KeysCreatedAndRemovedOnlyWhenEmpty)
{
    const std::wstring outer = L"Software\\TarvikTests\\Made";
    const std::wstring inner = outer + L"\\Inner";
    UniqueRegKey key;
    bool created = false;
    ASSERT_EQ(OpenOrCreateRegKey(inner, KEY_ALL_ACCESS, key, created), ERROR_SUCCESS);
    EXPECT_TRUE(created);
    ASSERT_EQ(OpenOrCreateRegKey(inner, KEY_QUERY_VALUE, key, created), ERROR_SUCCESS);
    EXPECT_FALSE(created) << "opened, not made";
    key.Reset();

    ASSERT_TRUE(WriteRegDword(inner, L"v", 1));
    EXPECT_FALSE(DeleteRegKeyIfEmpty(inner)) << "holds a value";
    EXPECT_FALSE(DeleteRegKeyIfEmpty(outer)) << "holds a subkey";
    EXPECT_EQ(ReadRegDword(inner, L"v"), 1u);

    ASSERT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER, inner.c_str(), L"v"), ERROR_SUCCESS);
    EXPECT_TRUE(DeleteRegKeyIfEmpty(inner));
    EXPECT_FALSE(RegKeyExists(inner));
    EXPECT_TRUE(DeleteRegKeyIfEmpty(outer));
    EXPECT_FALSE(RegKeyExists(outer));
    EXPECT_FALSE(DeleteRegKeyIfEmpty(outer)) << "nothing to delete";
    EXPECT_TRUE(RegKeyExists(L"Software\\TarvikTests"));
}
