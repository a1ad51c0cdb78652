#include "checks/formats/WerReport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <initializer_list>
#include <string>
#include <string_view>

using namespace std::literals;

namespace {
// A crash of the simulator in an add-on module, in the layout Windows 10 writes (shortened).
const wchar_t* const kCrashReport = L"Version=1\r\n"
                                    L"EventType=APPCRASH\r\n"
                                    L"EventTime=133211708571634483\r\n"
                                    L"ReportType=2\r\n"
                                    L"Consent=1\r\n"
                                    L"NsAppName=fsx.exe\r\n"
                                    L"Sig[0].Name=Application Name\r\n"
                                    L"Sig[0].Value=fsx.exe\r\n"
                                    L"Sig[1].Name=Application Version\r\n"
                                    L"Sig[1].Value=10.0.61637.0\r\n"
                                    L"Sig[2].Name=Application Timestamp\r\n"
                                    L"Sig[2].Value=46fadb14\r\n"
                                    L"Sig[3].Name=Fault Module Name\r\n"
                                    L"Sig[3].Value=Corvel_Radio.dll\r\n"
                                    L"Sig[4].Name=Fault Module Version\r\n"
                                    L"Sig[4].Value=2.1.0.7\r\n"
                                    L"Sig[5].Name=Fault Module Timestamp\r\n"
                                    L"Sig[5].Value=5d1c2a10\r\n"
                                    L"Sig[6].Name=Exception Code\r\n"
                                    L"Sig[6].Value=c0000005\r\n"
                                    L"Sig[7].Name=Exception Offset\r\n"
                                    L"Sig[7].Value=0001a2b4\r\n"
                                    L"DynamicSig[1].Name=OS Version\r\n"
                                    L"DynamicSig[1].Value=10.0.19045.2.0.0.256.48\r\n"
                                    L"UI[2]=D:\\Sims\\FSX\\fsx.exe\r\n"
                                    L"LoadedModule[0]=D:\\Sims\\FSX\\fsx.exe\r\n"
                                    L"LoadedModule[1]=C:\\Windows\\SYSTEM32\\ntdll.dll\r\n"
                                    L"LoadedModule[2]=D:\\Sims\\FSX\\Modules\\corvel_radio.DLL\r\n"
                                    L"LoadedModule[3]=D:\\Sims\\FSX\\g3d.dll\r\n"
                                    L"FriendlyEventName=Stopped working\r\n"
                                    L"ConsentKey=APPCRASH\r\n"
                                    L"AppName=Microsoft Flight Simulator X\r\n"
                                    L"AppPath=D:\\Sims\\FSX\\fsx.exe\r\n";

// A hang of the simulator, in the layout Windows writes for one (shortened).
const wchar_t* const kHangReport = L"Version=1\r\n"
                                   L"EventType=AppHangB1\r\n"
                                   L"EventTime=133211808571634483\r\n"
                                   L"Sig[0].Name=Application Name\r\n"
                                   L"Sig[0].Value=fsx.exe\r\n"
                                   L"Sig[1].Name=Application Version\r\n"
                                   L"Sig[1].Value=10.0.61637.0\r\n"
                                   L"Sig[2].Name=Application Timestamp\r\n"
                                   L"Sig[2].Value=46fadb14\r\n"
                                   L"Sig[3].Name=Hang Signature\r\n"
                                   L"Sig[3].Value=31f9\r\n"
                                   L"Sig[4].Name=Hang Type\r\n"
                                   L"Sig[4].Value=134742016\r\n"
                                   L"DynamicSig[22].Name=Additional Hang Signature 1\r\n"
                                   L"DynamicSig[22].Value=31f9970f27e002c92b0e6fce9462dea8\r\n"
                                   L"LoadedModule[0]=D:\\Sims\\FSX\\fsx.exe\r\n"
                                   L"FriendlyEventName=Stopped responding and was closed\r\n"
                                   L"AppPath=D:\\Sims\\FSX\\fsx.exe\r\n";

std::string Utf16Le(std::wstring_view text, bool mark = true)
{
    std::string bytes = mark ? "\xFF\xFE" : "";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

std::string Utf16Be(std::wstring_view text)
{
    std::string bytes = "\xFE\xFF";
    for (wchar_t c : text) {
        bytes += static_cast<char>((c >> 8) & 0xFF);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

// The text's characters as bytes, for texts of ASCII alone.
std::string Ascii(std::wstring_view text)
{
    std::string bytes;
    for (wchar_t c : text)
        bytes += static_cast<char>(c);
    return bytes;
}

WerReportFacts Parse(const std::string& bytes)
{
    return ParseWerReport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The fields of the crash report above, for comparing whole facts at once.
std::wstring Summary(const WerReportFacts& f)
{
    return f.eventType + L"|" + (f.hang ? L"hang" : L"crash") + L"|" +
           (f.eventTimeKnown ? std::to_wstring(f.eventTime) : L"no time") + L"|" + f.applicationName + L"|" +
           f.applicationVersion + L"|" + f.faultModuleName + L"|" + f.faultModuleVersion + L"|" + f.exceptionCode +
           L"|" + f.exceptionOffset + L"|" + f.faultModulePath + L"|" + f.appPath;
}

// The text as UTF-8, for texts of the Basic Multilingual Plane.
std::string Utf8(std::wstring_view text)
{
    std::string bytes;
    for (wchar_t c : text) {
        const unsigned code = static_cast<unsigned>(c);
        if (code < 0x80) {
            bytes += static_cast<char>(code);
        } else if (code < 0x800) {
            bytes += static_cast<char>(0xC0 | (code >> 6));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | (code >> 12));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

// A report as Windows writes it in another display language: the keys and values as they are, the
// signature's names and FriendlyEventName translated. The names are given in signature order.
std::wstring TranslatedReport(const wchar_t* eventType, std::initializer_list<const wchar_t*> names,
                              std::initializer_list<const wchar_t*> values, const wchar_t* friendlyEventName)
{
    std::wstring text = std::wstring(L"Version=1\r\nEventType=") + eventType + L"\r\nEventTime=133211708571634483\r\n";
    size_t index = 0;
    for (auto name = names.begin(), value = values.begin(); name != names.end() && value != values.end();
         ++name, ++value, ++index) {
        if (**name == 0)
            continue; // a place the report leaves out
        const std::wstring sig = L"Sig[" + std::to_wstring(index) + L"]";
        text += sig + L".Name=" + *name + L"\r\n" + sig + L".Value=" + *value + L"\r\n";
    }
    return text +
           L"LoadedModule[0]=D:\\Sims\\FSX\\fsx.exe\r\nLoadedModule[1]=D:\\Sims\\FSX\\Modules\\corvel_radio.DLL\r\n" +
           L"FriendlyEventName=" + friendlyEventName + L"\r\nAppPath=D:\\Sims\\FSX\\fsx.exe\r\n";
}

const std::wstring kCrashSummary = L"APPCRASH|crash|133211708571634483|fsx.exe|10.0.61637.0|Corvel_Radio.dll|2.1.0.7|"
                                   L"c0000005|0001a2b4|D:\\Sims\\FSX\\Modules\\corvel_radio.DLL|D:\\Sims\\FSX\\fsx.exe";
} // namespace

// The same report in every encoding a Report.wer may come in reads the same.
TEST(WerReport, Encodings)
{
    const std::wstring lineFeedsOnly = [] {
        std::wstring text;
        for (const wchar_t* c = kCrashReport; *c; ++c)
            if (*c != L'\r')
                text += *c;
        return text;
    }();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-16LE with its mark, as Windows writes it", Utf16Le(kCrashReport)},
        {"UTF-16LE without a mark", Utf16Le(kCrashReport, false)},
        {"UTF-16BE with its mark", Utf16Be(kCrashReport)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + Ascii(kCrashReport)},
        {"8-bit", Ascii(kCrashReport)},
        {"line feeds alone", Utf16Le(lineFeedsOnly)},
        {"no final line end", Utf16Le(std::wstring(kCrashReport).substr(0, std::wcslen(kCrashReport) - 2))},
    };
    for (const auto& c : cases) {
        const WerReportFacts facts = Parse(c.bytes);
        EXPECT_TRUE(facts.looksLikeReport) << c.name;
        EXPECT_EQ(Summary(facts), kCrashSummary) << c.name;
    }
}

// Windows names the signature's fields in the display language; each event type keeps them in its own order,
// which is what the fields are read by.
TEST(WerReport, DisplayLanguages)
{
    const auto crashValues = {L"fsx.exe", L"10.0.61637.0", L"46fadb14", L"Corvel_Radio.dll",
                              L"2.1.0.7", L"5d1c2a10",     L"c0000005", L"0001a2b4"};
    const auto bexValues = {L"fsx.exe",  L"10.0.61637.0", L"46fadb14", L"Corvel_Radio.dll", L"2.1.0.7",
                            L"5d1c2a10", L"0001a2b4",     L"c0000409", L"00000008"};
    const std::wstring crash = L"crash|133211708571634483|fsx.exe|10.0.61637.0|Corvel_Radio.dll|2.1.0.7|";
    const std::wstring loaded = L"|D:\\Sims\\FSX\\Modules\\corvel_radio.DLL|D:\\Sims\\FSX\\fsx.exe";
    const struct {
        const char* name;
        std::string bytes;
        std::wstring summary;
    } cases[] = {
        {"German APPCRASH, UTF-16LE with its mark",
         Utf16Le(
             TranslatedReport(L"APPCRASH",
                              {L"Anwendungsname", L"Anwendungsversion", L"Anwendungszeitstempel", L"Fehlermodulname",
                               L"Fehlermodulversion", L"Fehlermodulzeitstempel", L"Ausnahmecode", L"Ausnahmeoffset"},
                              crashValues, L"Nicht mehr funktionsf\u00e4hig")),
         L"APPCRASH|" + crash + L"c0000005|0001a2b4" + loaded},
        {"French APPCRASH, UTF-16LE without a mark",
         Utf16Le(TranslatedReport(L"APPCRASH",
                                  {L"Nom de l\u2019application", L"Version de l\u2019application",
                                   L"Horodatage de l\u2019application", L"Nom du module d\u00e9faillant",
                                   L"Version du module d\u00e9faillant", L"Horodatage du module d\u00e9faillant",
                                   L"Code de l\u2019exception", L"D\u00e9calage de l\u2019exception"},
                                  crashValues, L"A cess\u00e9 de fonctionner"),
                 false),
         L"APPCRASH|" + crash + L"c0000005|0001a2b4" + loaded},
        {"Chinese APPCRASH, UTF-8 with its mark",
         "\xEF\xBB\xBF" + Utf8(TranslatedReport(
                              L"APPCRASH",
                              {L"\u5e94\u7528\u7a0b\u5e8f\u540d", L"\u5e94\u7528\u7a0b\u5e8f\u7248\u672c",
                               L"\u5e94\u7528\u7a0b\u5e8f\u65f6\u95f4\u6233", L"\u6545\u969c\u6a21\u5757\u540d\u79f0",
                               L"\u6545\u969c\u6a21\u5757\u7248\u672c", L"\u6545\u969c\u6a21\u5757\u65f6\u95f4\u6233",
                               L"\u5f02\u5e38\u4ee3\u7801", L"\u5f02\u5e38\u504f\u79fb"},
                              crashValues, L"\u5df2\u505c\u6b62\u5de5\u4f5c")),
         L"APPCRASH|" + crash + L"c0000005|0001a2b4" + loaded},
        {"German BEX: offset before code",
         Utf16Le(TranslatedReport(L"BEX",
                                  {L"Anwendungsname", L"Anwendungsversion", L"Anwendungszeitstempel",
                                   L"Fehlermodulname", L"Fehlermodulversion", L"Fehlermodulzeitstempel",
                                   L"Ausnahmeoffset", L"Ausnahmecode", L"Ausnahmedaten"},
                                  bexValues, L"Nicht mehr funktionsf\u00e4hig")),
         L"BEX|" + crash + L"c0000409|0001a2b4" + loaded},
        {"Chinese BEX64, UTF-16LE without a mark",
         Utf16Le(
             TranslatedReport(L"BEX64",
                              {L"\u5e94\u7528\u7a0b\u5e8f\u540d", L"\u5e94\u7528\u7a0b\u5e8f\u7248\u672c",
                               L"\u5e94\u7528\u7a0b\u5e8f\u65f6\u95f4\u6233", L"\u6545\u969c\u6a21\u5757\u540d\u79f0",
                               L"\u6545\u969c\u6a21\u5757\u7248\u672c", L"\u6545\u969c\u6a21\u5757\u65f6\u95f4\u6233",
                               L"\u5f02\u5e38\u504f\u79fb", L"\u5f02\u5e38\u4ee3\u7801", L"\u5f02\u5e38\u6570\u636e"},
                              bexValues, L"\u5df2\u505c\u6b62\u5de5\u4f5c"),
             false),
         L"BEX64|" + crash + L"c0000409|0001a2b4" + loaded},
        {"Chinese hang: no module",
         Utf16Le(TranslatedReport(L"AppHangB1",
                                  {L"\u5e94\u7528\u7a0b\u5e8f\u540d", L"\u5e94\u7528\u7a0b\u5e8f\u7248\u672c",
                                   L"\u5e94\u7528\u7a0b\u5e8f\u65f6\u95f4\u6233", L"\u6302\u8d77\u7b7e\u540d",
                                   L"\u6302\u8d77\u7c7b\u578b"},
                                  {L"fsx.exe", L"10.0.61637.0", L"46fadb14", L"31f9", L"134742016"},
                                  L"\u505c\u6b62\u54cd\u5e94\u5e76\u4e14\u5df2\u5173\u95ed")),
         L"AppHangB1|hang|133211708571634483|fsx.exe|10.0.61637.0||||||D:\\Sims\\FSX\\fsx.exe"},
        // An APPCRASH report laid out as a BEX64 one (its code after the offset) keeps its module; what stands
        // at the code's place is no code, so none is given (the offset's place holds the code).
        {"APPCRASH with a BEX64 layout",
         Utf16Le(TranslatedReport(L"APPCRASH",
                                  {L"\u5e94\u7528\u7a0b\u5e8f\u540d", L"", L"", L"\u6545\u969c\u6a21\u5757\u540d\u79f0",
                                   L"", L"", L"\u5f02\u5e38\u504f\u79fb", L"\u5f02\u5e38\u4ee3\u7801",
                                   L"\u5f02\u5e38\u6570\u636e"},
                                  {L"fsx.exe", L"", L"", L"Corvel_Radio.dll", L"", L"", L"000000000001a2b4",
                                   L"c0000005", L"0000000000000008"},
                                  L"\u5df2\u505c\u6b62\u5de5\u4f5c")),
         L"APPCRASH|crash|133211708571634483|fsx.exe||Corvel_Radio.dll|||c0000005" + loaded},
    };
    for (const auto& c : cases) {
        const WerReportFacts facts = Parse(c.bytes);
        EXPECT_TRUE(facts.looksLikeReport) << c.name;
        EXPECT_EQ(Summary(facts), c.summary) << c.name;
    }
}

// The program is named in keys that no translation touches: NsAppName and the end of TargetAppId.
TEST(WerReport, ProgramNames)
{
    const WerReportFacts facts =
        Parse(Utf16Le(L"EventType=APPCRASH\r\nNsAppName=fsx.exe\r\n"
                      L"TargetAppId=W:0006d60e4d727c5556b492c242c0fa567c630000ffff!0000aa!Fsx.EXE\r\n"));
    EXPECT_EQ(facts.nsAppName, L"fsx.exe");
    EXPECT_EQ(facts.targetAppName, L"Fsx.EXE");
    EXPECT_EQ(Parse(Utf16Le(L"TargetAppId=no program named\r\n")).targetAppName, L"");
}

TEST(WerReport, Hang)
{
    const WerReportFacts facts = Parse(Utf16Le(kHangReport));
    EXPECT_EQ(Summary(facts), L"AppHangB1|hang|133211808571634483|fsx.exe|10.0.61637.0||||||D:\\Sims\\FSX\\fsx.exe");
    // Hang kinds are told by their event type, or by the signature where the type is missing.
    EXPECT_TRUE(Parse("EventType=AppHangXProcB1\n").hang);
    EXPECT_TRUE(Parse("Sig[3].Name=Hang Signature\nSig[3].Value=31f9\n").hang);
    EXPECT_FALSE(Parse("EventType=BEX\n").hang);
}

// Text that is not UTF-8 is read a byte a character, as Latin-1; UTF-8 sequences as what they encode.
TEST(WerReport, EightBitText)
{
    const struct {
        const char* name;
        std::string bytes;
        std::wstring applicationName;
    } cases[] = {
        {"UTF-8", "Sig[0].Name=Application Name\nSig[0].Value=caf\xC3\xA9.exe\n", L"caf\u00e9.exe"},
        {"Latin-1", "Sig[0].Name=Application Name\nSig[0].Value=caf\xE9.exe\n", L"caf\u00e9.exe"},
        {"overlong UTF-8 form", "Sig[0].Name=Application Name\nSig[0].Value=\xC0\xAE\n", L"\u00c0\u00ae"},
        {"UTF-8 surrogate", "Sig[0].Name=Application Name\nSig[0].Value=\xED\xA0\x80\n", L"\u00ed\u00a0\u0080"},
        {"beyond the Basic Multilingual Plane as a surrogate pair",
         "Sig[0].Name=Application Name\nSig[0].Value=\xF0\x9F\x98\x80\n",
         std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.bytes).applicationName, c.applicationName) << c.name;
}

// A Report.wer that is cut off, padded, damaged or made to hurt: what can be read is read, nothing else.
TEST(WerReport, DamagedReports)
{
    const std::string crash = Utf16Le(kCrashReport);
    const size_t faultModuleLine = crash.find(Utf16Le(L"Sig[3].Value", false));
    const struct {
        const char* name;
        std::string bytes;
        std::wstring summary;
    } cases[] = {
        {"empty", "", L"|crash|no time||||||||"},
        {"mark alone", "\xFF\xFE", L"|crash|no time||||||||"},
        {"cut inside a character of the faulting module's name",
         crash.substr(0, faultModuleLine + Utf16Le(L"Sig[3].Value=Corv", false).size() + 1),
         L"APPCRASH|crash|133211708571634483|fsx.exe|10.0.61637.0||||||"},
        {"cut inside the signature's numbers, between characters",
         crash.substr(0, crash.find(Utf16Le(L"Sig[4]", false)) + 4),
         L"APPCRASH|crash|133211708571634483|fsx.exe|"
         L"10.0.61637.0|Corvel_Radio.dll|||||"},
        {"padded with NULs, as a file written to its length first", crash + std::string(4096, '\0'), kCrashSummary},
        {"NULs inside values", Utf16Le(L"EventType=APP\0CRASH\r\nAppPath=D:\\Sims\\\0FSX\\fsx.exe\r\n"sv),
         L"APPCRASH|crash|no time||||||||D:\\Sims\\FSX\\fsx.exe"},
        {"a key written twice: the first counts",
         Utf16Le(L"EventType=APPCRASH\r\nEventType=AppHangB1\r\nSig[0].Name=Application Name\r\n"
                 L"Sig[0].Value=fsx.exe\r\nSig[0].Value=other.exe\r\nSig[0].Name=Hang Type\r\n"),
         L"APPCRASH|crash|no time|fsx.exe|||||||"},
        {"signature out of order, exception code and offset swapped as in BEX reports",
         Utf16Le(L"EventType=BEX\r\nSig[7].Value=c0000409\r\nSig[6].Name=Exception Offset\r\nSig[3].Value=x.dll\r\n"
                 L"Sig[7].Name=Exception Code\r\nSig[6].Value=0000abcd\r\nSig[3].Name=Fault Module Name\r\n"
                 L"LoadedModule[9]=C:\\A\\X.DLL\r\n"),
         L"BEX|crash|no time|||x.dll||c0000409|0000abcd|C:\\A\\X.DLL|"},
        {"the same name on two signature numbers: the lower counts",
         Utf16Le(L"Sig[5].Name=Fault Module Name\r\nSig[5].Value=late.dll\r\n"
                 L"Sig[2].Name=Fault Module Name\r\nSig[2].Value=early.dll\r\n"),
         L"|crash|no time|||early.dll|||||"},
        {"signature numbers out of range or malformed",
         Utf16Le(L"Sig[32].Name=Application Name\r\nSig[32].Value=a.exe\r\nSig[1000].Name=Application Name\r\n"
                 L"Sig[1000].Value=b.exe\r\nSig[].Name=Application Name\r\nSig[].Value=c.exe\r\n"
                 L"Sig[-1].Name=Application Name\r\nSig[-1].Value=d.exe\r\nSig[0]Name=Application Name\r\n"
                 L"Sig[0]Value=e.exe\r\nSig[0.Name=Application Name\r\nSig[0.Value=f.exe\r\n"),
         L"|crash|no time||||||||"},
        {"a name without its value", Utf16Le(L"Sig[0].Name=Application Name\r\n"), L"|crash|no time||||||||"},
        {"lines without an equals sign, blank lines and spaces around keys and values",
         Utf16Le(L"garbage\r\n\r\n\r\n  EventType =  APPCRASH \r\n=\r\n==\r\nSig[0].Name= Application Name\r\n"
                 L"Sig[0].Value=fsx.exe\t\r\n"),
         L"APPCRASH|crash|no time|fsx.exe|||||||"},
        {"keys in another case",
         Utf16Le(L"eventtype=APPCRASH\r\nSIG[0].NAME=application name\r\nsig[0].value=fsx.exe\r\n"),
         L"APPCRASH|crash|no time|fsx.exe|||||||"},
        {"a faulting module that no LoadedModule line names, and one named only as a folder",
         Utf16Le(L"Sig[3].Name=Fault Module Name\r\nSig[3].Value=g3d.dll\r\nLoadedModule[0]=D:\\g3d.dll\\x.dll\r\n"
                 L"LoadedModule[1]=D:\\FSX\\g3d.dll.bak\r\nLoadedModule[2]=D:\\FSX\\xg3d.dll\r\nLoadedModule[x]=C:"
                 L"\\g3d.dll\r\n"
                 L"LoadedModule[3]extra=C:\\g3d.dll\r\n"),
         L"|crash|no time|||g3d.dll|||||"},
        {"the first LoadedModule line naming the faulting module counts, with / as a separator too",
         Utf16Le(L"LoadedModule[0]=D:/Sims/FSX/Modules/G3D.dll\r\nLoadedModule[1]=D:\\Sims\\FSX\\g3d.dll\r\n"
                 L"Sig[3].Name=Fault Module Name\r\nSig[3].Value=g3d.dll\r\n"),
         L"|crash|no time|||g3d.dll||||D:/Sims/FSX/Modules/G3D.dll|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Summary(Parse(c.bytes)), c.summary) << c.name;
}

TEST(WerReport, EventTimes)
{
    const struct {
        const wchar_t* value;
        bool known;
        uint64_t time;
    } cases[] = {
        {L"133211708571634483", true, 133211708571634483u},
        {L"18446744073709551615", true, UINT64_MAX},
        {L"18446744073709551616", false, 0},
        {L"000000000000000000001", false, 0}, // more digits than any FILETIME has
        {L"0", false, 0},
        {L"", false, 0},
        {L"-5", false, 0},
        {L"1332117085716344x3", false, 0},
        {L"0x1d9436d7c29d3f3", false, 0},
    };
    for (const auto& c : cases) {
        const WerReportFacts facts = Parse(Utf16Le(std::wstring(L"EventTime=") + c.value + L"\r\n"));
        EXPECT_EQ(facts.eventTimeKnown, c.known) << testing::PrintToString(std::wstring(c.value));
        EXPECT_EQ(facts.eventTime, c.time) << testing::PrintToString(std::wstring(c.value));
    }
}

// However long the file, its lines and their values, what is read and kept stays within the bounds.
TEST(WerReport, Bounds)
{
    const std::wstring longName(kMaxWerValueChars + 500, L'n');
    const WerReportFacts longValues = Parse(
        Utf16Le(L"Sig[0].Name=Application Name\r\nSig[0].Value=" + longName + L"\r\nAppPath=" + longName + L"\r\n"));
    EXPECT_EQ(longValues.applicationName, longName.substr(0, kMaxWerValueChars));
    EXPECT_EQ(longValues.appPath, longName.substr(0, kMaxWerValueChars));

    // A module path too long to be kept whole is not taken for the faulting module's.
    const std::wstring longPath = L"C:\\" + std::wstring(kMaxWerValueChars, L'p') + L"\\g3d.dll";
    const std::wstring faultModule = L"Sig[3].Name=Fault Module Name\r\nSig[3].Value=g3d.dll\r\n";
    EXPECT_EQ(Parse(Utf16Le(faultModule + L"LoadedModule[0]=" + longPath + L"\r\n")).faultModulePath, L"");

    // Only the first kMaxWerLoadedModules lines are looked at.
    std::wstring modules = faultModule;
    for (size_t i = 0; i < kMaxWerLoadedModules; ++i)
        modules += L"LoadedModule[1]=C:\\m.dll\r\n";
    EXPECT_EQ(Parse(Utf16Le(modules + L"LoadedModule[2]=C:\\g3d.dll\r\n")).faultModulePath, L"");

    // Nothing past kMaxWerReportBytes is read, and the line cut there does not count: here the limit falls
    // inside a path (NULs, which are dropped, bring it there exactly).
    const std::string head = Utf16Le(L"EventType=APPCRASH\r\nSig[0].Name=Application Name\r\nSig[0].Value=");
    const std::string filler = Utf16Le(L"x\r\n", false);
    const std::string cutLine = Utf16Le(L"AppPath=C:\\cut-here.exe\r\n", false);
    const size_t cutAt = Utf16Le(L"AppPath=C:\\cut", false).size();
    std::string large = head;
    while (large.size() + filler.size() + cutAt <= kMaxWerReportBytes)
        large += filler;
    large += std::string(kMaxWerReportBytes - cutAt - large.size(), '\0');
    large += cutLine + Utf16Le(L"Sig[3].Name=Fault Module Name\r\nSig[3].Value=late.dll\r\n", false);
    const WerReportFacts facts = Parse(large);
    EXPECT_EQ(facts.applicationName, L"x");
    EXPECT_EQ(facts.faultModuleName, L"");
    EXPECT_EQ(facts.appPath, L"");
}
