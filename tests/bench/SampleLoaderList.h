#pragma once
// A dll.xml of about `bytes` for the loader-list benchmarks: the same add-on entry over and over, with
// the CR LF line ends that the simulators write.
#include <cstddef>
#include <string>

namespace bench {

inline std::string SampleLoaderList(size_t bytes)
{
    const std::string line =
        "  <Launch.Addon><Name>Harrowmere gauge</Name><Path>Modules\\hm.dll</Path></Launch.Addon>\r\n";
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

} // namespace bench
