#pragma once
// The bytes of a 32-bit DLL that imports the DLLs named, as many as asked for, for tests and benchmarks
// of modules with thousands of imports: no compiler lays such a table, so it is written here. The image
// holds the headers and one section with the import table, each descriptor naming its DLL and an empty
// address table: all that the loader or a reader of imports walks.
#include <cstdint>
#include <string>
#include <vector>

inline std::string ImportingModule32(const std::vector<std::string>& dlls)
{
    constexpr uint32_t kHeadersSize = 0x200;
    constexpr uint32_t kSectionRva = 0x1000;
    auto put16 = [](std::string& bytes, size_t at, uint32_t value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& bytes, size_t at, uint32_t value) {
        put16(bytes, at, value & 0xFFFF);
        put16(bytes, at + 2, value >> 16);
    };

    // The section: descriptors (20 bytes each, a zero one last), one empty address table that every
    // descriptor shares, then the names.
    const uint32_t descriptorBytes = static_cast<uint32_t>(20 * (dlls.size() + 1));
    std::string section(descriptorBytes + 8, '\0');
    const uint32_t thunks = kSectionRva + descriptorBytes;
    for (size_t i = 0; i < dlls.size(); ++i) {
        put32(section, 20 * i, thunks);
        put32(section, 20 * i + 12, kSectionRva + static_cast<uint32_t>(section.size()));
        put32(section, 20 * i + 16, thunks);
        section += dlls[i];
        section += '\0';
    }
    const uint32_t virtualSize = static_cast<uint32_t>(section.size());
    section.resize((section.size() + 0x1FF) & ~size_t{0x1FF}, '\0');

    std::string bytes(kHeadersSize, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put32(bytes, 0x3C, 0x40);
    bytes[0x40] = 'P';
    bytes[0x41] = 'E';
    const size_t fileHeader = 0x44;
    const size_t optional = fileHeader + 20;
    const uint16_t optionalSize = 96 + 8 * 16;
    put16(bytes, fileHeader, 0x014C); // i386
    put16(bytes, fileHeader + 2, 1);  // one section
    put16(bytes, fileHeader + 16, optionalSize);
    put16(bytes, fileHeader + 18, 0x0002 | 0x0100 | 0x2000); // executable, 32-bit, DLL
    put16(bytes, optional, 0x10B);
    put32(bytes, optional + 28, 0x10000000); // image base
    put32(bytes, optional + 32, 0x1000);     // section alignment
    put32(bytes, optional + 36, 0x200);      // file alignment
    put16(bytes, optional + 40, 4);          // operating system 4.0
    put16(bytes, optional + 48, 4);          // subsystem 4.0
    put32(bytes, optional + 56, kSectionRva + ((virtualSize + 0xFFF) & ~0xFFFu));
    put32(bytes, optional + 60, kHeadersSize);
    put16(bytes, optional + 68, 2); // Windows GUI
    put32(bytes, optional + 92, 16);
    put32(bytes, optional + 96 + 8, kSectionRva); // the import directory
    put32(bytes, optional + 96 + 12, descriptorBytes);
    const size_t sectionHeader = optional + optionalSize;
    bytes.replace(sectionHeader, 6, ".idata");
    put32(bytes, sectionHeader + 8, virtualSize);
    put32(bytes, sectionHeader + 12, kSectionRva);
    put32(bytes, sectionHeader + 16, static_cast<uint32_t>(section.size()));
    put32(bytes, sectionHeader + 20, kHeadersSize);
    put32(bytes, sectionHeader + 36, 0xC0000040); // initialized data, readable, writable
    return bytes + section;
}

// count DLL names of their own, found on no machine: "<prefix>00000.dll", "<prefix>00001.dll", ...
inline std::vector<std::string> UniqueDllNames(const std::string& prefix, size_t count)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        names.push_back(prefix + std::string(number.size() < 5 ? 5 - number.size() : 0, '0') + number + ".dll");
    }
    return names;
}
