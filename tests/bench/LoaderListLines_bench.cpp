// How long the dll.xml section's lines take as the file grows: the time per byte must stay flat.
#include "report/LoaderListText.h"
#include "tests/bench/SampleLoaderList.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {
void StreamLoaderListLines(benchmark::State& state)
{
    const std::string file = bench::SampleLoaderList(static_cast<size_t>(state.range(0)));
    std::string scratch;
    for (auto _ : state) {
        LoaderListLines lines(ReportEncoding::Utf8);
        for (size_t offset = 0; offset < file.size(); offset += 65536)
            benchmark::DoNotOptimize(
                lines.Feed(file.data() + offset, std::min<size_t>(65536, file.size() - offset), scratch));
        benchmark::DoNotOptimize(lines.Finish());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
} // namespace

BENCHMARK(StreamLoaderListLines)->Arg(1 << 20)->Arg(8 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond);
