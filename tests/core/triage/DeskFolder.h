#pragma once
// A desk's folder laid and read back by the tests, byte for byte.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace desk {
// A new, empty folder of the test's own under the temporary folder: named by the process and a count, so that
// suites running side by side, each in a process, never share one.
inline std::filesystem::path ScratchFolder(const std::string& name)
{
    static int made = 0;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (name + "-" + std::to_string(getpid()) + "-" + std::to_string(++made));
    std::filesystem::remove_all(folder);
    return folder;
}

inline void Lay(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Read(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace desk
