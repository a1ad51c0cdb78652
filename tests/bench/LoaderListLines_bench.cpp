// How long the dll.xml section takes to build as the file grows: the time per byte must stay flat.
#include "report/LoaderListText.h"
#include "report/ReportEncoding.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {
std::string MakeLoaderList(size_t bytes)
{
    const std::string line =
        "  <Launch.Addon><Name>Harrowmere gauge</Name><Path>Modules\\hm.dll</Path></Launch.Addon>\r\n";
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

void BuildLoaderListSection(benchmark::State& state)
{
    const std::string file = MakeLoaderList(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        LoaderListSection section(L"C:\\Users\\root\\AppData\\Roaming\\Microsoft\\FSX\\dll.xml");
        for (size_t offset = 0; offset < file.size(); offset += 65536)
            section.Feed(file.data() + offset, std::min<size_t>(65536, file.size() - offset));
        std::wstring text = section.Finish();
        benchmark::DoNotOptimize(EncodeReportText(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
} // namespace

BENCHMARK(BuildLoaderListSection)->Arg(1 << 20)->Arg(8 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond);
