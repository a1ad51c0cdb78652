#pragma once
#include <cstdint>
#include <string>

// The report's name for the running Windows. major, minor and build are the true version;
// isWow64 tells a 32-bit program that it runs on 64-bit Windows.
std::wstring WindowsVersionName(unsigned major, unsigned minor, unsigned build, bool isWow64);

// Memory figures in mebibytes as the report computes them: physical memory exactly, the page file
// from whole kibibytes only.
double PhysicalMemoryMebibytes(uint64_t totalPhysBytes);
double PageFileMebibytes(uint64_t totalPageFileBytes);

// "%3.04f MB" below 1000 MiB, else the figure in GiB with "%3.04f GB".
std::wstring FormatMemorySize(double mebibytes);

// The three lines of the report's "System data" block. The processor name is cut to 255 characters and
// its control characters become spaces.
std::wstring ComposeSystemDataText(const std::wstring& processorName, uint64_t totalPhysBytes,
                                   uint64_t totalPageFileBytes);
