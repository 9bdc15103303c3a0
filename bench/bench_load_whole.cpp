// What the user waits for when a large tender opens: LoadGaebFile from the
// file name to the freed document (freeing runs inside the timing), side by
// side with the parse-only floor of the same file (common/ParseFloor.h).
// GAEB DA XML of 34 MB and GAEB 2000 of 33 MB, about 20,000 positions each in
// ranges four levels deep, RTF or XHTML long texts with styles and umlauts.
// Each benchmark also reports its peak memory over the file size, measured
// once in a child process. For medians:
//   bench_load_whole --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The whole-process figures (brisolt info against parse_only) come from
// bench/whole_process.sh.

#include "common/BenchSupport.h"
#include "common/LvGenerator.h"
#include "common/LvGeneratorXml.h"
#include "common/ParseFloor.h"

#include "read/GaebReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct TFormat {
    const char* Suffix;
    double MiB; // generator target, as brisolt_gen takes it
    TLvGenerate Generate;
    TFloorCounts (*Floor)(const std::string& FileName);
};

const TFormat kXml{".X83", 32.5, GenerateGaebXml, XmlParseFloor};
const TFormat kP2000{".P83", 31.5, GenerateP2000, P2000ParseFloor};

const std::string& FileOf(const TFormat& Format)
{
    return GeneratedLv(Format.Suffix, Format.MiB, Format.Generate);
}

void Report(benchmark::State& State, const std::string& File, const std::function<void()>& Job)
{
    const auto size = static_cast<double>(std::filesystem::file_size(File));
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(size));
    State.counters["FileMB"] = size / 1e6;
    State.counters["PeakPerFile"] = PeakGrowth(Job) / size;
}

void BM_WholeLoad(benchmark::State& State, const TFormat* Format)
{
    const std::string& file = FileOf(*Format);
    State.counters["Positions"] = static_cast<double>(CountPositions(LoadGaebFile(file)->Items));
    for (auto _ : State) {
        std::unique_ptr<TGaebDoc> doc = LoadGaebFile(file);
        benchmark::DoNotOptimize(doc.get());
        doc.reset();
    }
    Report(State, file, [&] { benchmark::DoNotOptimize(LoadGaebFile(file).get()); });
}

void BM_ParseFloor(benchmark::State& State, const TFormat* Format)
{
    const std::string& file = FileOf(*Format);
    if (Format->Floor(file).Nodes == 0)
        std::abort();
    for (auto _ : State)
        benchmark::DoNotOptimize(Format->Floor(file));
    Report(State, file, [&] { benchmark::DoNotOptimize(Format->Floor(file)); });
}

} // namespace

BENCHMARK_CAPTURE(BM_WholeLoad, Xml, &kXml)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_ParseFloor, Xml, &kXml)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_WholeLoad, P2000, &kP2000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_ParseFloor, P2000, &kP2000)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
