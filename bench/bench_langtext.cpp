// The detail pane's long text: laying out a text of 100,000 paragraphs with
// 50 pictures for the view, as when it is selected, and as far again when the
// user asks for more. The view builds only what its budget reaches, so the
// time must not grow with the text.

#include "app/LangtextDisplay.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A JPEG header of 1600 x 1200 pixels: the layout reads no further.
TBytes JpegHeader()
{
    return std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x04\xB0\x06\x40\x03", 12) + std::string(4000, '\0');
}

TRichText LongText(int Paragraphs, int Pictures)
{
    TRichText text;
    const int every = Paragraphs / Pictures;
    for (int i = 0; i < Paragraphs; ++i) {
        if (i % every == every / 2) {
            text.push_back(TRichPara::Picture(ikJpeg, JpegHeader(), 300, 225));
        } else if (i % 10 == 3) {
            text.push_back(TRichPara{{TRun{u"Breite\t", TRunStyle{rsBold}}, TRun{u"60 cm\t", {}}}, nullptr});
        } else {
            text.push_back(TRichPara{{TRun{u"Absatz mit ", {}}, TRun{u"fettem", TRunStyle{rsBold}},
                                      TRun{u" Text der Leistungsbeschreibung.", {}}},
                                     nullptr});
        }
    }
    return text;
}

void BM_LayoutHugeText(benchmark::State& State)
{
    const TRichText text = LongText(100'000, 50);
    TDisplayBudget budget;
    if (State.range(0) > 0)
        budget = MoreBudget(budget);
    for (auto _ : State) {
        TLangtextDisplay d = BuildLangtextDisplay(text, budget);
        benchmark::DoNotOptimize(d.Blocks.data());
    }
}
BENCHMARK(BM_LayoutHugeText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
