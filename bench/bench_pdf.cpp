// PDF writer throughput: a report-sized document of 1,000 pages of dense text
// (60 lines a page) with 100 distinct PNG pictures, built and saved.

#include "pdf/PdfWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// One picture every tenth page uses each of the 100 pictures once across the 1,000 pages.
constexpr int Pages = 1000;
constexpr int LinesPerPage = 60;
constexpr int Pictures = 100;

// Writes V big-endian, most significant byte first, as PNG stores its integers: 160 becomes 00 00
// 00 A0.
void PutU32(std::string& Out, std::uint32_t V)
{
    for (int s = 24; s >= 0; s -= 8)
        Out += static_cast<char>((V >> s) & 255);
}

// The length counts only Body, while the CRC covers the four type bytes and Body; for IEND the
// length is 0.
void PutChunk(std::string& Out, const char* Type, const std::string& Body)
{
    PutU32(Out, static_cast<std::uint32_t>(Body.size()));
    std::string typed = std::string(Type, 4) + Body;
    Out += typed;
    PutU32(Out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// A 160 x 120 RGB picture whose pattern depends on Seed, so that every one is distinct.
std::string MakePng(int Seed)
{
    const int w = 160, h = 120;
    // Each row is one leading zero byte followed by 3 bytes per pixel: 120 x (1 + 480) = 57,720
    // bytes.
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw += '\0';
        for (int x = 0; x < w; ++x) {
            raw += static_cast<char>((x * 3 + Seed * 7) & 255);
            raw += static_cast<char>((y * 5 + Seed) & 255);
            raw += static_cast<char>(((x ^ y) + Seed * 13) & 255);
        }
    }
    // compressBound gives the worst-case size; the buffer is then cut to the size compress2
    // reports.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6);
    packed.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    PutU32(ihdr, w);
    PutU32(ihdr, h);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    return png;
}

const std::vector<std::string>& PngPictures()
{
    // Built once on first use and kept for the process, so all iterations share the same 100
    // encoded pictures.
    static const std::vector<std::string> pictures = [] {
        std::vector<std::string> v;
        for (int i = 0; i < Pictures; ++i)
            v.push_back(MakePng(i));
        return v;
    }();
    return pictures;
}

void BuildReport(TPdfDocument& Pdf)
{
    Pdf.Title = u"LV Benchmark";
    std::vector<int> images;
    int w = 0, h = 0;
    for (const std::string& png : PngPictures())
        images.push_back(Pdf.AddImage(ikPng, png, w, h));
    const std::u16string text = u"Mauerwerk der Au\u00DFenw\u00E4nde aus Kalksandstein, 24 cm, M\u00F6rtelgruppe IIa, inkl. \u2026";
    for (int p = 0; p < Pages; ++p) {
        Pdf.AddPage();
        float y = 60;
        // Lines run in 12.5 pt steps from y = 60, so the 60th lies at 797.5, just above the rule
        // at 801.89.
        for (int l = 0; l < LinesPerPage; ++l, y += 12.5f) {
            Pdf.TextOut(45, y, u"01.02.0010", pfBold, 9, 0);
            Pdf.TextOut(110, y, TPdfDocument::FitText(text, pfRegular, 9, 330), pfRegular, 9, 0);
            Pdf.TextRight(550, y, u"12.345,67", pfRegular, 9, 0);
        }
        Pdf.Line(45, 801.89f, 550, 801.89f, 0.3f, 0.5f);
        // Pages 0, 10, ... 990 draw pictures 0 to 99; the modulo keeps the index in range if Pages
        // grows.
        if (p % 10 == 0)
            Pdf.DrawImage(images[static_cast<std::size_t>((p / 10) % Pictures)], 400, 40, 80, 60);
    }
}

// ru_maxrss is the process peak so far, in KiB; it never falls, so a later benchmark reports at
// least an earlier one's peak.
long PeakRssKiB()
{
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Everything the report does with the writer: pictures, text, saving.
void BM_BuildAndSave1000Pages(benchmark::State& State)
{
    // Generating the pictures ahead of the loop keeps their encoding out of the first timed
    // iteration.
    PngPictures();
    std::size_t bytes = 0;
    for (auto _ : State) {
        TPdfDocument pdf;
        BuildReport(pdf);
        TBytes file = pdf.SaveToBytes();
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    // Pages is multiplied by the iterations and divided by the elapsed time, giving pages per
    // second.
    State.counters["pages/s"] = benchmark::Counter(Pages, benchmark::Counter::kIsIterationInvariantRate);
    // Size of the last saved file.
    State.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    State.counters["peak_rss_MB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
}
BENCHMARK(BM_BuildAndSave1000Pages)->Unit(benchmark::kMillisecond);

// Only the file assembly: compressing the page contents and writing the objects.
void BM_SaveOnly1000Pages(benchmark::State& State)
{
    TPdfDocument pdf;
    // The document is built once; each iteration then times SaveToBytes alone on it.
    BuildReport(pdf);
    for (auto _ : State) {
        TBytes file = pdf.SaveToBytes();
        benchmark::DoNotOptimize(file.data());
    }
    State.counters["pages/s"] = benchmark::Counter(Pages, benchmark::Counter::kIsIterationInvariantRate);
    State.counters["peak_rss_MB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
}
BENCHMARK(BM_SaveOnly1000Pages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
