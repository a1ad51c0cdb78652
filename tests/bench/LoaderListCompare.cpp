// The dll.xml section made by the portable core from a file, block by block as the report streams
// it, against fread of the same file into a new buffer: what capturing the list costs beyond reading it.
// And the lenient reading of the same list damaged (its last entry left open), block by block, against
// reading and widening the blocks alone: what recovering a damaged list costs beyond decoding it.
#include "checks/formats/LenientLoaderList.h"
#include "report/LoaderListText.h"
#include "report/ReportEncoding.h"
#include "tests/bench/BenchCompare.h"
#include "tests/bench/SampleLoaderList.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr size_t kBlockBytes = 65536;

void MakeLoaderList(const std::string& path, size_t bytes)
{
    const std::string text = bench::SampleLoaderList(bytes);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (file)
        std::fwrite(text.data(), 1, text.size(), file.get());
}

size_t BuildSection(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    size_t reportBytes =
        EncodeReportText(LoaderListHeader(L"C:\\Users\\root\\AppData\\Roaming\\Microsoft\\FSX\\dll.xml"), ReportEncoding::Utf8).size();
    LoaderListLines lines(ReportEncoding::Utf8);
    std::vector<char> block(kBlockBytes);
    std::string scratch;
    while (size_t read = std::fread(block.data(), 1, block.size(), file.get()))
        reportBytes += lines.Feed(block.data(), read, scratch).size(); // where the report file would take them
    return reportBytes + lines.Finish().size() + EncodeReportText(kLoaderListFooter, ReportEncoding::Utf8).size();
}

size_t ReadWhole(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    std::fseek(file.get(), 0, SEEK_END);
    std::vector<char> bytes(static_cast<size_t>(std::ftell(file.get())));
    std::fseek(file.get(), 0, SEEK_SET);
    return std::fread(bytes.data(), 1, bytes.size(), file.get());
}

// A list of about `bytes` whose last entry is never closed.
void MakeDamagedLoaderList(const std::string& path, size_t bytes)
{
    std::string text = "<?xml version=\"1.0\"?>\r\n<SimBase.Document Type=\"Launch\" version=\"1,0\">\r\n" +
                       bench::SampleLoaderList(bytes);
    text.erase(text.rfind("</Launch.Addon>"), std::strlen("</Launch.Addon>"));
    text += "</SimBase.Document>\r\n";
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (file)
        std::fwrite(text.data(), 1, text.size(), file.get());
}

// The file's blocks widened to text, one character a byte as Windows-1252 decodes ASCII, each handed to
// take; the number of characters.
template <typename Take> size_t WidenInBlocks(const std::string& path, Take take)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    std::vector<char> block(kBlockBytes);
    std::wstring piece;
    size_t total = 0;
    while (size_t read = std::fread(block.data(), 1, block.size(), file.get())) {
        piece.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(read));
        take(piece);
        total += piece.size();
    }
    return total;
}

size_t ReadLeniently(const std::string& path)
{
    size_t entries = 0;
    LenientLoaderListReader reader([&](RecoveredAddon&&) { return ++entries != 0; });
    WidenInBlocks(path, [&](const std::wstring& piece) { reader.Take(piece); });
    return reader.Finish().entries;
}

// Reading's floor: the file through one reused block, as the capture reads it.
size_t ReadInBlocks(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    std::vector<char> block(kBlockBytes);
    size_t total = 0;
    while (size_t read = std::fread(block.data(), 1, block.size(), file.get()))
        total += read;
    return total;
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
        const bench::Side section{"LoaderListLines, block by block",
                                  [&] { return bench::Seconds([&] { sink = BuildSection(path); }); }};
        const std::string what = "dll.xml section " + std::to_string(megabytes) + " MB vs fread";
        const int runs = megabytes > 5 ? 3 : 5;
        bench::Compare(what, "native", "s", "<= 2x", runs, section,
                       {"fread into a new buffer", [&] { return bench::Seconds([&] { sink = ReadWhole(path); }); }});
        bench::Compare(
            what + " (64 KiB)", "native", "s", "<= 2x", runs, section,
            {"fread into one reused 64 KiB block", [&] { return bench::Seconds([&] { sink = ReadInBlocks(path); }); }});
        std::remove(path.c_str());

        const std::string damaged = folder + "/dll-damaged-" + std::to_string(megabytes) + "mb.xml";
        MakeDamagedLoaderList(damaged, megabytes << 20);
        bench::Compare("damaged dll.xml " + std::to_string(megabytes) + " MB, lenient vs decoding", "native", "s", "",
                       runs,
                       {"LenientLoaderListReader, block by block",
                        [&] { return bench::Seconds([&] { sink = ReadLeniently(damaged); }); }},
                       {"fread and widen in 64 KiB blocks", [&] {
                            return bench::Seconds([&] { sink = WidenInBlocks(damaged, [](const std::wstring&) {}); });
                        }});
        std::remove(damaged.c_str());
    }
    return 0;
}
