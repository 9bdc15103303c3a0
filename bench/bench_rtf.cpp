// The RTF reader on a 4 MB text that switches its ANSI code page before every
// escaped byte, among 2 to 32 code pages: the time must not depend on how many
// code pages the text names.

#include "read/GaebRtf.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t kTextChars = 4u * 1024 * 1024;

std::u16string SwitchingText(int CodePages)
{
    static const int pages[] = {1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 437,  850,  852,
                                855,  857,  860,  861,  862,  863,  865,  866,  869,  874,  28592,
                                28593, 28594, 28595, 28597, 28598, 28599, 28605, 10000, 20866, 21866};
    std::u16string text = u"{\\rtf1\\ansi ";
    for (int i = 0; text.size() < kTextChars; ++i) {
        const std::string part = "\\ansicpg" + std::to_string(pages[i % CodePages]) + " \\'e4";
        text.append(part.begin(), part.end());
    }
    text += u'}';
    return text;
}

void BM_RtfCodePageSwitches(benchmark::State& State)
{
    const std::u16string text = SwitchingText(static_cast<int>(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(TextToParas(text));
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(text.size()) * 2);
}

} // namespace

BENCHMARK(BM_RtfCodePageSwitches)->Arg(2)->Arg(8)->Arg(9)->Arg(32)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
