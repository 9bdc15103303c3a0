// Checking a bid of 20,000 positions: the checks in memory (format limits,
// content, phase), the same against the tender, and the whole bid check of
// the export (bid written, read back and held against the LV), all without
// the schema. Target: under a second each.

#include "check/GaebCheck.h"
#include "common/WriteBenchLv.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t kPositions = 20000;

const TGaebDoc& Lv()
{
    static std::unique_ptr<TGaebDoc> doc = [] {
        std::unique_ptr<TGaebDoc> d = MakeBenchLv(kPositions);
        d->BieterName1 = u"Bau GmbH";
        d->BieterOrt = u"Musterstadt";
        return d;
    }();
    return *doc;
}

void BM_CheckDocument(benchmark::State& State)
{
    const TGaebDoc& doc = Lv();
    TCheckOptions options;
    options.AsBid = true;
    std::size_t findings = 0;
    for (auto _ : State) {
        findings = CheckDocument(doc, options).size();
        benchmark::DoNotOptimize(findings);
    }
    State.counters["Befunde"] = static_cast<double>(findings);
}

void BM_CheckAgainstTender(benchmark::State& State)
{
    const TGaebDoc& doc = Lv();
    TCheckOptions options;
    options.AsBid = true;
    options.Tender = &doc;
    for (auto _ : State)
        benchmark::DoNotOptimize(CheckDocument(doc, options).size());
}

void BM_CheckBidExport(benchmark::State& State)
{
    const TGaebDoc& doc = Lv();
    const bool xml = State.range(0) != 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(CheckBidExport(doc, xml, {}, Now()).size());
}

} // namespace

BENCHMARK(BM_CheckDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAgainstTender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckBidExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
