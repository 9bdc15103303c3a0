// The command-line listing (brisolt tree) of unpriced LVs of growing size:
// many small ranges, the case in which asking the whole document for prices
// per range made the listing quadratic. The fitted complexity must stay O(N).

#include "TreeText.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Ranges of ten positions each, no prices.
std::unique_ptr<TGaebDoc> ManyRanges(int Ranges)
{
    auto doc = std::make_unique<TGaebDoc>();
    for (int r = 0; r < Ranges; ++r) {
        auto range = std::make_unique<TGaebItem>(gkBereich);
        const std::string oz = std::to_string(r + 1);
        range->OZ = std::u16string(oz.begin(), oz.end());
        range->Kurztext = u"Bereich mit einem mittellangen Titel";
        for (int p = 0; p < 10; ++p) {
            TGaebItem* pos = range->AddChild(gkPosition);
            const std::string poz = oz + "." + std::to_string(p + 1);
            pos->OZ = std::u16string(poz.begin(), poz.end());
            pos->Kurztext = u"Oberboden abtragen, seitlich lagern und wieder andecken";
            pos->SetMenge(12.5 * (p + 1));
            pos->ME = u"m\u00B2";
        }
        doc->Items.push_back(std::move(range));
    }
    return doc;
}

void BM_TreeText(benchmark::State& State)
{
    auto doc = ManyRanges(static_cast<int>(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(TreeText(*doc, 80));
    State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_TreeText)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
