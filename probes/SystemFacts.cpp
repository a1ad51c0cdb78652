#include "probes/SystemFacts.h"

#include <cstdio>

#include "core/TextFormat.h"

namespace {
constexpr double kOneOver1024 = 0.0009765625;
// The processor line holds what a 256-character registry read holds.
constexpr size_t kMaxProcessorNameChars = 255;

// The machine's name for its processor as one printable line: a control character would break the
// report's layout (a line feed) or end the file for some readers (0x1A).
std::wstring ProcessorNameLine(const std::wstring& processorName)
{
    std::wstring line = processorName.substr(0, kMaxProcessorNameChars);
    for (wchar_t& c : line)
        if (c < 0x20 || c == 0x7F)
            c = L' ';
    return line;
}

std::wstring SuffixedName(const wchar_t* name, bool isWow64)
{
    return std::wstring(name) + (isWow64 ? L"/64" : L"/32");
}
} // namespace

std::wstring WindowsVersionName(unsigned major, unsigned minor, unsigned build, bool isWow64)
{
    if (major == 5) {
        if (minor == 1)
            return L"Windows XP/32";
        if (minor == 2)
            return L"Windows XP/64";
        return {};
    }
    if (major == 6) {
        switch (minor) {
        case 0:
            return SuffixedName(L"Windows Vista", isWow64);
        case 1:
            return SuffixedName(L"Windows 7", isWow64);
        case 2:
            return SuffixedName(L"Windows 8", isWow64);
        case 3:
            return SuffixedName(L"Windows 8.1", isWow64);
        default:
            return {};
        }
    }
    // Windows 11 kept the major version 10; its first release is build 22000.
    if (major == 10 && minor == 0)
        return SuffixedName(build >= 22000 ? L"Windows 11" : L"Windows 10", isWow64);
    return L"Could not read Windows version, or an unsupported operating system was detected.";
}

double PhysicalMemoryMebibytes(uint64_t totalPhysBytes)
{
    return static_cast<double>(totalPhysBytes) * kOneOver1024 * kOneOver1024;
}

double PageFileMebibytes(uint64_t totalPageFileBytes)
{
    return static_cast<double>(totalPageFileBytes >> 10) * kOneOver1024;
}

std::wstring FormatMemorySize(double mebibytes)
{
    char text[64];
    if (mebibytes >= 1000.0)
        std::snprintf(text, sizeof text, "%3.04f GB", mebibytes * kOneOver1024);
    else
        std::snprintf(text, sizeof text, "%3.04f MB", mebibytes);
    return WidenLatin1(text);
}

std::wstring ComposeSystemDataText(const std::wstring& processorName, uint64_t totalPhysBytes,
                                   uint64_t totalPageFileBytes)
{
    return FormatText(L"Processor type: %s\nSystem RAM: %s\nPage File Size: %s\n",
                      {ProcessorNameLine(processorName), FormatMemorySize(PhysicalMemoryMebibytes(totalPhysBytes)),
                       FormatMemorySize(PageFileMebibytes(totalPageFileBytes))});
}
