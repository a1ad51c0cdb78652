#include "checks/trust/TrustIndex.h"

#include <gtest/gtest.h>

TEST(ReadTrustedSection, OnlyTheTrustedSection)
{
    const std::vector<TrustedModule> trusted = ReadTrustedSection(
        L"[Main]\r\nC:\\x.dll.abc=1\r\n[TRUSTED]\r\n  C:\\FSX\\Modules\\FSUIPC4.dll.rooctoroq=1 \r\n"
        L"D:\\Add ons\\v1.2\\gauge.gau.qqq=-2\r\nno equals sign\r\nnodot=1\r\n\r\n[Display]\r\nC:\\y.dll.abc=1");
    ASSERT_EQ(trusted.size(), 2u);
    EXPECT_EQ(trusted[0].modulePath, L"C:\\FSX\\Modules\\FSUIPC4.dll");
    EXPECT_EQ(trusted[0].value, L"1");
    EXPECT_EQ(trusted[1].modulePath, L"D:\\Add ons\\v1.2\\gauge.gau");
    EXPECT_EQ(trusted[1].value, L"-2");
    EXPECT_TRUE(ReadTrustedSection(L"").empty());
    EXPECT_TRUE(ReadTrustedSection(L"[Trusted]").empty());
}

TEST(TrustMeaning, RememberedAnswers)
{
    const struct {
        const wchar_t* value;
        const wchar_t* meaning;
        bool mistrusted;
    } cases[] = {
        {L"1", L"trusted (1)", false},
        {L"2", L"trusted (2)", false},
        {L"-1", L"never to be loaded (-1)", true},
        {L"-2", L"never to be loaded (-2)", true},
        {L"0", L"unknown answer (0)", false},
        {L"", L"unknown answer ()", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrustMeaning(c.value), c.meaning);
        EXPECT_EQ(IsMistrusted(c.value), c.mistrusted);
    }
}
