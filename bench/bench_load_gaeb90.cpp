// LoadGaebFile of a generated 30 MB GAEB 90 tender (D83) beside the same LV
// as GAEB 2000 (P83) of about the same size: throughput per MB and the peak
// memory over the file size (measured once in a child process). The goal:
// GAEB 90 loads at least as fast per MB as GAEB 2000.
//   bench_load_gaeb90 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "common/BenchSupport.h"
#include "common/LvGenerator.h"

#include "read/GaebReader.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

struct TFormat {
    const char* Suffix;
    double MiB;
    TLvGenerate Generate;
};

const TFormat kGaeb90{".D83", 30.0, GenerateGaeb90};
const TFormat kP2000{".P83", 31.5, GenerateP2000};

const std::string& FileOf(const TFormat& Format)
{
    return GeneratedLv(Format.Suffix, Format.MiB, Format.Generate);
}

void BM_Load(benchmark::State& State, const TFormat* Format)
{
    const std::string& file = FileOf(*Format);
    {
        const auto doc = LoadGaebFile(file);
        State.counters["Positions"] = static_cast<double>(CountPositions(doc->Items));
        State.counters["Warnings"] = static_cast<double>(doc->LoadWarnings.size());
    }
    for (auto _ : State) {
        std::unique_ptr<TGaebDoc> doc = LoadGaebFile(file);
        benchmark::DoNotOptimize(doc.get());
        doc.reset();
    }
    const auto size = static_cast<double>(std::filesystem::file_size(file));
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(size));
    State.counters["FileMB"] = size / 1e6;
    State.counters["PeakPerFile"] = PeakGrowth([&] { benchmark::DoNotOptimize(LoadGaebFile(file).get()); }) / size;
}

// Loading and then every long text read once, as a writer or the report does.
void BM_LoadAndReadTexts(benchmark::State& State, const TFormat* Format)
{
    const std::string& file = FileOf(*Format);
    for (auto _ : State) {
        std::unique_ptr<TGaebDoc> doc = LoadGaebFile(file);
        std::size_t paras = 0;
        std::vector<const TGaebItem*> pending;
        for (const auto& i : doc->Items)
            pending.push_back(i.get());
        while (!pending.empty()) {
            const TGaebItem* i = pending.back();
            pending.pop_back();
            paras += i->Langtext.Peek()->size();
            for (const auto& c : i->Children)
                pending.push_back(c.get());
        }
        benchmark::DoNotOptimize(paras);
    }
    const auto size = static_cast<double>(std::filesystem::file_size(file));
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(size));
}

} // namespace

BENCHMARK_CAPTURE(BM_Load, Gaeb90, &kGaeb90)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Load, P2000, &kP2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_LoadAndReadTexts, Gaeb90, &kGaeb90)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_LoadAndReadTexts, P2000, &kP2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
