// The LV report of a synthetic LV with 10,000, 100,000 and 300,000 positions and
// long texts: layout and the whole PDF file in memory, priced and as a bid form.
// Reports pages per second and the peak resident memory of the process. The time
// per position must stay flat as the LV grows.

#include "pdf/GaebPdf.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

namespace {

std::u16string Ascii(const std::string& S)
{
    return std::u16string(S.begin(), S.end());
}

std::u16string Padded(int V, std::size_t Width)
{
    std::string s = std::to_string(V);
    return Ascii(std::string(Width > s.size() ? Width - s.size() : 0, '0') + s);
}

// Ranges of 10 sub-ranges of 50 positions (20 ranges for 10,000 positions);
// every position has a long text of three paragraphs (one with a tab, one with
// bold and underlined runs).
std::unique_ptr<TGaebDoc> SyntheticLv(bool Priced, int Positions)
{
    const int ranges = Positions / 500;
    const std::size_t rangeDigits = ranges > 99 ? 3 : 2;
    auto d = std::make_unique<TGaebDoc>();
    d->SourceFormat = u"GAEB DA XML 3.3";
    d->DP = Priced ? u"84" : u"83";
    d->PrjBez = u"Neubau Verwaltungsgeb\u00E4ude mit Tiefgarage";
    d->LVName = u"12";
    d->LVBez = u"Rohbau";
    d->Waehrung = u"EUR";
    d->Vorbemerkungen = PlainTextToParas(u"Die Vorbemerkungen gelten f\u00FCr alle Positionen.\n\nPreise sind Festpreise.");
    const std::u16string para1 =
        u"Stahlbeton f\u00FCr W\u00E4nde, Beton C30/37, Expositionsklassen XC4, XF1, einschlie\u00DFlich Schalung "
        u"beidseitig, glatt, sowie aller Aussparungen, Durchbr\u00FCche und Einbauteile nach Angabe des "
        u"Tragwerksplaners. Die Bewehrung wird gesondert verg\u00FCtet.";
    const std::u16string para2 = u"Wanddicke:\t24 cm\tH\u00F6he bis 3,00 m";
    int pos = 0;
    for (int a = 1; a <= ranges; ++a) {
        d->Items.push_back(std::make_unique<TGaebItem>(gkBereich));
        TGaebItem* ra = d->Items.back().get();
        ra->OZ = Padded(a, rangeDigits);
        ra->Kurztext = u"Bauabschnitt " + Padded(a, 1);
        for (int b = 1; b <= 10; ++b) {
            TGaebItem* rb = ra->AddChild(gkBereich);
            rb->OZ = ra->OZ + u"." + Padded(b, 2);
            rb->Kurztext = u"Gewerk " + Padded(b, 1);
            for (int c = 1; c <= 50; ++c) {
                TGaebItem* p = rb->AddChild(gkPosition);
                ++pos;
                p->OZ = rb->OZ + u"." + Padded(c * 10, 4);
                p->Kurztext = u"Stahlbetonwand Typ " + Padded(pos, 1);
                p->HasMenge = true;
                p->Menge = 10.5 + pos % 97;
                p->ME = pos % 2 ? u"m2" : u"m3";
                if (Priced) {
                    p->HasEP = true;
                    p->EP = 85.25 + pos % 13;
                }
                TRichPara p1, p2, p3;
                p1.Runs = {MakeRun(para1, TRunStyle{})};
                p2.Runs = {MakeRun(para2, TRunStyle{})};
                p3.Runs = {MakeRun(u"Hinweis: ", TRunStyle{rsBold}),
                    MakeRun(u"Sichtbetonfl\u00E4chen nach Merkblatt, Klasse SB2.", TRunStyle{rsUnderline})};
                p->Langtext = {p1, p2, p3};
            }
        }
    }
    return d;
}

double PeakResidentMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes on Linux
}

void Report(benchmark::State& State, bool Priced)
{
    auto doc = SyntheticLv(Priced, static_cast<int>(State.range(0)));
    long long pages = 0;
    std::size_t bytes = 0;
    for (auto _ : State) {
        TReport report(*doc, u"synthetic.X83", true, Now());
        report.Layout();
        TBytes pdf = report.Pdf->SaveToBytes();
        pages += report.Pdf->PageCount();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    State.counters["pages"] = static_cast<double>(pages) / static_cast<double>(State.iterations());
    State.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    State.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    State.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

void BM_ReportPriced(benchmark::State& State)
{
    Report(State, true);
}

void BM_ReportBidForm(benchmark::State& State)
{
    Report(State, false);
}

} // namespace

// One iteration of the large cases is enough to see whether time grows linearly.
BENCHMARK(BM_ReportPriced)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReportPriced)->Arg(100'000)->Arg(300'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReportBidForm)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReportBidForm)->Arg(100'000)->Arg(300'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
