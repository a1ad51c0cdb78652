// How long the support checks take on a dll.xml of missing modules as it grows: the time per entry must stay flat
// (a repeat is found by one fingerprint a path, not by comparing every pair).
#include "checks/SupportSection.h"
#include "tests/core/checks/SupportFactsFixture.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {
void SupportChecksOnMissingModules(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    SupportFacts facts = HealthyFacts();
    std::vector<LoaderEntryFacts>& entries = facts.loaderLists[0].entries;
    entries.clear();
    for (size_t i = 0; i < count; ++i) {
        entries.push_back(
            HealthyModule(L"Addon " + std::to_wstring(i), L"Modules\\addon" + std::to_wstring(i) + L".dll"));
        entries.back().exists = false;
    }
    for (auto _ : state) {
        const SupportFindings findings = RunSupportChecks(facts);
        if (findings.problems.Count() != count)
            state.SkipWithError("not every missing module was a problem");
        benchmark::DoNotOptimize(findings);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}
} // namespace

BENCHMARK(SupportChecksOnMissingModules)->Arg(1000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);
