#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What Windows Error Reporting (Vista on) writes into Report.wer for one crash or hang of a program:
// "key=value" lines, UTF-16LE with a byte order mark as Windows writes them. The signature is written as
// numbered pairs ("Sig[3].Name=Fault Module Name", "Sig[3].Value=g3d.dll") whose numbering differs from
// one kind of event to another (BEX reports swap the exception's offset and code), so fields are found by
// their names, never by their numbers.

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
};

// Reads the first kMaxWerReportBytes of a Report.wer. UTF-16LE with or without its byte order mark,
// UTF-16BE with one, UTF-8 with or without one, and other 8-bit text (each byte that is not part of a
// UTF-8 sequence read as Latin-1). NULs are dropped, lines end at CR or LF, lines that are not
// "key=value" are passed over, and of a key written twice the first counts. A last line without its line
// end counts unless the bytes stop inside a character or past kMaxWerReportBytes, where it was cut.
// Linear in size; nothing outside [bytes, bytes + size) is read, and bytes may be null when size is 0.
WerReportFacts ParseWerReport(const uint8_t* bytes, size_t size);
