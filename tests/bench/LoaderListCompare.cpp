// The dll.xml section built by the portable core from a file, against fread of the same file into a
// new buffer: what capturing the loader list costs beyond reading it.
#include "report/LoaderListText.h"
#include "report/ReportEncoding.h"
#include "tests/bench/BenchCompare.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr size_t kBlockBytes = 65536;

void MakeLoaderList(const std::string& path, size_t bytes)
{
    const std::string line =
        "  <Launch.Addon><Name>Harrowmere gauge</Name><Path>Modules\\hm.dll</Path></Launch.Addon>\r\n";
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    for (size_t written = 0; file && written < bytes; written += line.size())
        std::fwrite(line.data(), 1, line.size(), file.get());
}

size_t BuildSection(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    LoaderListSection section(L"C:\\Users\\root\\AppData\\Roaming\\Microsoft\\FSX\\dll.xml");
    std::vector<char> block(kBlockBytes);
    while (size_t read = std::fread(block.data(), 1, block.size(), file.get()))
        section.Feed(block.data(), read);
    return EncodeReportText(section.Finish()).size();
}

size_t ReadWhole(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    std::fseek(file.get(), 0, SEEK_END);
    std::vector<char> bytes(static_cast<size_t>(std::ftell(file.get())));
    std::fseek(file.get(), 0, SEEK_SET);
    return std::fread(bytes.data(), 1, bytes.size(), file.get());
}
} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    bench::PrintHeader();
    for (size_t megabytes : {5, 50}) {
        const std::string path = folder + "/dll-" + std::to_string(megabytes) + "mb.xml";
        MakeLoaderList(path, megabytes << 20);
        volatile size_t sink = 0;
        bench::Compare("dll.xml section " + std::to_string(megabytes) + " MB vs fread", "native", "s", "<= 2x",
                       megabytes > 5 ? 3 : 5,
                       {"LoaderListSection + EncodeReportText",
                        [&] { return bench::Seconds([&] { sink = BuildSection(path); }); }},
                       {"fread into a new buffer", [&] { return bench::Seconds([&] { sink = ReadWhole(path); }); }});
        std::remove(path.c_str());
    }
    return 0;
}
