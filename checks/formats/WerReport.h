#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What Windows Error Reporting (Vista on) writes into Report.wer for one crash or hang of a program:
// "key=value" lines, UTF-16LE with a byte order mark as Windows writes them. The keys are never translated,
// but the signature is written as numbered pairs whose names are in the display language
// ("Sig[3].Name=Fault Module Name" or "Sig[3].Name=故障模块名称", "Sig[3].Value=g3d.dll"). So each field is
// found by the place its event type gives it (BEX reports swap the exception's offset and code), and an
// English name, where Windows wrote one, only confirms or corrects that place.

// The most of a Report.wer that is read: real ones are a few tens of kilobytes, most of it module paths.
constexpr size_t kMaxWerReportBytes = 256 * 1024;
// A value longer than this is kept cut to this length; a LoadedModule path that long is not looked at.
constexpr size_t kMaxWerValueChars = 1024;
// The LoadedModule lines looked at for the faulting module's path; a process loads a few hundred.
constexpr size_t kMaxWerLoadedModules = 2048;
// Sig[n] pairs with n below this are read; Windows writes about ten.
constexpr size_t kMaxWerSignatureEntries = 32;

struct WerReportFacts {
    bool looksLikeReport = false; // an EventType line or a signature pair was found
    std::wstring eventType;       // "APPCRASH", "BEX", "AppHangB1", ...
    bool hang = false;            // the program stopped responding rather than crashed
    bool eventTimeKnown = false;
    uint64_t eventTime = 0; // FILETIME: 100-nanosecond steps since 1601-01-01 UTC
    std::wstring applicationName;
    std::wstring applicationVersion;
    std::wstring faultModuleName; // a file name, as WER writes it
    std::wstring faultModuleVersion;
    std::wstring exceptionCode; // hexadecimal without "0x", as WER writes it ("c0000005")
    std::wstring exceptionOffset;
    std::wstring faultModulePath; // the first LoadedModule path whose file name is the faulting module's
    std::wstring appPath;
    std::wstring nsAppName;     // NsAppName: the program's file name (Windows 8 on)
    std::wstring targetAppName; // the file name that ends TargetAppId ("W:...!...!fsx.exe")
};

// Where each kind of crash writes its signature fields: Sig[n] for the faulting module's name and version
// and the exception's code and offset. Every kind, hangs included, writes the program's name at 0 and its
// version at 1; hangs name no module.
struct WerSignatureLayout {
    const wchar_t* eventType;
    size_t faultModuleName;
    size_t faultModuleVersion;
    size_t exceptionCode;
    size_t exceptionOffset;
};
inline constexpr WerSignatureLayout kWerCrashLayouts[] = {
    {L"APPCRASH", 3, 4, 6, 7},
    {L"BEX", 3, 4, 7, 6},
    {L"BEX64", 3, 4, 7, 6},
};

// Reads the first kMaxWerReportBytes of a Report.wer. UTF-16LE with or without its byte order mark,
// UTF-16BE with one, UTF-8 with or without one, and other 8-bit text (each byte that is not part of a
// UTF-8 sequence read as Latin-1). NULs are dropped, lines end at CR or LF, lines that are not
// "key=value" are passed over, and of a key written twice the first counts. Of an event type not in
// kWerCrashLayouts only the program's name and version are read by their place, the other fields by their
// English names alone. An exception code is kept only as WER writes one, eight hexadecimal digits. A last line without
// its line end counts unless the bytes stop inside a character or past kMaxWerReportBytes, where it was cut. Linear in
// size; nothing outside [bytes, bytes + size) is read, and bytes may be null when size is 0.
WerReportFacts ParseWerReport(const uint8_t* bytes, size_t size);
