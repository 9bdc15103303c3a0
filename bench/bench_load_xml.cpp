// Loading a large GAEB DA XML tender against pugixml's bare parse of the same
// file (same parse options, file reading included). Peak memory of each is
// measured once in a child process, as growth of the resident set over the
// file size. BRISOLT_BENCH_XML_MB sets the tender size (default 50).

#include "common/LvGeneratorXml.h"

#include "model/FileSystem.h"
#include "read/GaebReader.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / ("brisolt-bench-" + std::to_string(::getpid()) + ".X83")).string();
        WriteWholeFile(p, GenerateGaebXml(TenderBytes(), 1));
        std::atexit([] { std::remove(TenderPath().c_str()); });
        return p;
    }();
    return path;
}

std::size_t FileBytes()
{
    return static_cast<std::size_t>(std::filesystem::file_size(TenderPath()));
}

// A field of /proc/self/status in bytes.
std::size_t StatusBytes(const char* Field)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    std::size_t kb = 0;
    std::size_t len = std::strlen(Field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, Field, len) == 0)
            kb = std::strtoull(line + len, nullptr, 10);
    std::fclose(f);
    return kb * 1024;
}

// Growth of the peak resident set while Job runs in a forked child.
double PeakGrowth(const std::function<void()>& Job)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Start from the pages actually in use: give freed heap back and reset the peak.
        ::malloc_trim(0);
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        std::size_t before = StatusBytes("VmRSS:");
        Job();
        std::size_t growth = StatusBytes("VmHWM:") - before;
        ssize_t n = ::write(fds[1], &growth, sizeof growth);
        ::_exit(n == sizeof growth ? 0 : 1);
    }
    ::close(fds[1]);
    std::size_t growth = 0;
    ssize_t n = ::read(fds[0], &growth, sizeof growth);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return n == sizeof growth ? static_cast<double>(growth) : -1;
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
