// Writing a large LV: the text in memory (figures in characters), and the
// whole save (text, encoding, file through its temporary name; figures in bytes).
// Target: at least 100 MB of output per second for both formats.

#include "common/WriteBenchLv.h"
#include "write/GaebWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace {

// About 50 MB of output in either format.
constexpr std::size_t kPositionsP2000 = 57000;
// The two counts are also the keys that Lv uses to choose a document.
constexpr std::size_t kPositionsXml = 70000;

// Both documents are built on the first call and kept as static locals, so generation stays
// outside the timed loops. Any count other than kPositionsP2000 returns the XML document.
const TGaebDoc& Lv(std::size_t Positions)
{
    static std::unique_ptr<TGaebDoc> p2 = MakeBenchLv(kPositionsP2000);
    static std::unique_ptr<TGaebDoc> xml = MakeBenchLv(kPositionsXml);
    return Positions == kPositionsP2000 ? *p2 : *xml;
}

void BM_WriteP2000(benchmark::State& State)
{
    const TGaebDoc& doc = Lv(kPositionsP2000);
    std::size_t bytes = 0;
    for (auto _ : State) {
        std::u16string out = WriteP2000Text(doc, wmSave, Now());
        // Counts UTF-16 code units of the last run, not encoded bytes.
        bytes = out.size();
        // Keeps the compiler from discarding the unused text.
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput is the size of the last output multiplied by the iteration count.
    State.SetBytesProcessed(static_cast<std::int64_t>(bytes * State.iterations()));
    // Size of one output in millions of units.
    State.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_WriteXml(benchmark::State& State)
{
    const TGaebDoc& doc = Lv(kPositionsXml);
    std::size_t bytes = 0;
    for (auto _ : State) {
        std::u16string out = WriteXmlText(doc, wmSave, Now());
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(bytes * State.iterations()));
    State.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void SaveBench(benchmark::State& State, std::size_t Positions, const char* Name)
{
    const TGaebDoc& doc = Lv(Positions);
    // Each iteration overwrites the same file.
    std::string file = (std::filesystem::temp_directory_path() / Name).string();
    for (auto _ : State)
        SaveGaebFile(doc, file, wmSave, Now());
    // Measured after the loop, from the last save, and taken before the file is removed.
    std::size_t bytes = std::filesystem::file_size(file);
    std::remove(file.c_str());
    State.SetBytesProcessed(static_cast<std::int64_t>(bytes * State.iterations()));
    State.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_SaveP2000File(benchmark::State& State)
{
    SaveBench(State, kPositionsP2000, "brisolt-bench.P83");
}

void BM_SaveXmlFile(benchmark::State& State)
{
    SaveBench(State, kPositionsXml, "brisolt-bench.X83");
}

} // namespace

BENCHMARK(BM_WriteP2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveP2000File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveXmlFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
