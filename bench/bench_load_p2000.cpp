// LoadP2000 of a generated 20 MB GAEB 2000 tender: throughput and peak memory.

#include "common/BenchSupport.h"
#include "common/LvGenerator.h"

#include "read/GaebP2000.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace {

constexpr std::size_t kFileBytes = 20u * 1024 * 1024;

// The generated file, loaded once ahead of the timed runs to prove it reads as intended.
class TBenchFile {
public:
    TBenchFile() : FPath(GeneratedFile(".p83", [] { return GenerateP2000(kFileBytes, 1); }))
    {
        FSize = static_cast<std::size_t>(std::filesystem::file_size(FPath));
        std::unique_ptr<TGaebDoc> doc = LoadP2000(FPath);
        FPositions = CountPositions(doc->Items);
    }
    const std::string& Path() const { return FPath; }
    std::size_t Size() const { return FSize; }
    std::size_t Positions() const { return FPositions; }

private:
    std::string FPath;
    std::size_t FSize = 0;
    std::size_t FPositions = 0;
};

const TBenchFile& BenchFile()
{
    static const TBenchFile file;
    return file;
}

void BM_LoadP2000(benchmark::State& State)
{
    const TBenchFile& file = BenchFile();
    for (auto _ : State) {
        std::unique_ptr<TGaebDoc> doc = LoadP2000(file.Path());
        benchmark::DoNotOptimize(doc.get());
        // Freeing the document is not part of loading it.
        State.PauseTiming();
        doc.reset();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(file.Size()));
    State.counters["Positions"] = static_cast<double>(file.Positions());
    State.counters["FileMB"] = static_cast<double>(file.Size()) / (1024.0 * 1024.0);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    State.counters["PeakRSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

} // namespace

BENCHMARK(BM_LoadP2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
