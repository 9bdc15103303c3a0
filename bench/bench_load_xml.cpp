// Loading a large GAEB DA XML tender against pugixml's bare parse of the same
// file (same parse options, file reading included). Peak memory of each is
// measured once in a child process, as growth of the resident set over the
// file size. BRISOLT_BENCH_XML_MB sets the tender size (default 50).

#include "common/BenchSupport.h"
#include "common/LvGeneratorXml.h"

#include "read/GaebReader.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

// The options the loader parses with, so that both runs build the same DOM.
const unsigned ParseOptions = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi |
                              pugi::parse_embed_pcdata;

std::size_t TenderBytes()
{
    const char* mb = std::getenv("BRISOLT_BENCH_XML_MB");
    return static_cast<std::size_t>(mb ? std::atof(mb) * 1e6 : 50e6);
}

const std::string& TenderPath()
{
    return GeneratedFile(".X83", [] { return GenerateGaebXml(TenderBytes(), 1); });
}

std::size_t FileBytes()
{
    return static_cast<std::size_t>(std::filesystem::file_size(TenderPath()));
}

void ParseWithPugixml()
{
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_file(TenderPath().c_str(), ParseOptions);
    if (!r)
        std::abort();
    benchmark::DoNotOptimize(doc.first_child().internal_object());
}

void LoadTender()
{
    auto doc = LoadGaebFile(TenderPath());
    benchmark::DoNotOptimize(doc->Items.data());
}

void Report(benchmark::State& State, const std::function<void()>& Job)
{
    double size = static_cast<double>(FileBytes());
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(size));
    State.counters["FileMB"] = size / 1e6;
    State.counters["PeakMemPerFileSize"] = PeakGrowth(Job) / size;
}

// Freeing the result is not part of loading; it runs with the clock stopped.
void BM_PugixmlParse(benchmark::State& State)
{
    TenderPath();
    for (auto _ : State) {
        auto doc = std::make_unique<pugi::xml_document>();
        if (!doc->load_file(TenderPath().c_str(), ParseOptions))
            std::abort();
        State.PauseTiming();
        doc.reset();
        State.ResumeTiming();
    }
    Report(State, ParseWithPugixml);
}

void BM_LoadGaebFile(benchmark::State& State)
{
    TenderPath();
    for (auto _ : State) {
        auto doc = LoadGaebFile(TenderPath());
        State.PauseTiming();
        doc.reset();
        State.ResumeTiming();
    }
    Report(State, LoadTender);
}

} // namespace

BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LoadGaebFile)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
