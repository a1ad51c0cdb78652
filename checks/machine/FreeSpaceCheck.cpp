#include "checks/machine/FreeSpaceCheck.h"

#include <cstdio>

#include "checks/common/ProblemSentences.h"
#include "core/TextFormat.h"

std::wstring FormatFreeSpace(uint64_t bytes)
{
    char text[64];
    if (bytes >= kLowFreeSpaceBytes)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / static_cast<double>(1ull << 30));
    else
        std::snprintf(text, sizeof text, "%llu MB", static_cast<unsigned long long>(bytes >> 20));
    return WidenLatin1(text);
}

void CheckFreeSpace(const SupportFacts& facts, SupportFindings& findings)
{
    for (const DriveSpaceFacts& drive : facts.drives) {
        if (!drive.known) {
            findings.details.push_back(
                FormatText(L"Free space on the %s drive (%s): not known: %s", {drive.role, drive.path, drive.error}));
            continue;
        }
        findings.details.push_back(FormatText(L"Free space on the %s drive (%s): %s",
                                              {drive.role, drive.path, FormatFreeSpace(drive.freeBytes)}));
        if (drive.freeBytes < kLowFreeSpaceBytes)
            findings.problems.Add(ProblemKind::LowFreeSpace,
                                  FormatText(ProblemPattern(ProblemSentence::LowFreeSpace),
                                             {FormatFreeSpace(drive.freeBytes), drive.role, drive.path}));
    }
}
