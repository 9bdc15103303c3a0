/*
 * Builds a deterministic tender tree in memory, with titles holding subtitles that hold positions,
 * filled in order until Positions positions exist. The loop caps of 99, 99 and 999 limit the
 * output to 9,791,199 positions whatever is asked. Each position gets a copy of one long text.
 * Quantity and price vary only with the position's index inside its subtitle.
 */
#include "common/WriteBenchLv.h"

#include <string>

namespace {

std::u16string Number(std::size_t V, std::size_t Width)
{
    std::u16string s;
    // The loop runs at least once, so 0 gives "0"; zeros are then padded in front, Number(7, 2)
    // giving "07", and a wider number is not cut.
    for (; V > 0 || s.empty(); V /= 10)
        s.insert(s.begin(), static_cast<char16_t>(u'0' + V % 10));
    while (s.size() < Width)
        s.insert(s.begin(), u'0');
    return s;
}

TRichPara Para(std::initializer_list<TRun> Runs)
{
    TRichPara p;
    p.Runs = Runs;
    return p;
}

} // namespace

std::unique_ptr<TGaebDoc> MakeBenchLv(std::size_t Positions)
{
    auto doc = std::make_unique<TGaebDoc>();
    doc->DP = u"83";
    doc->PrjName = u"Benchmark";
    doc->LVName = u"LV";
    doc->LVDatum = u"01.02.2026";
    doc->Lens = {2, 2, 4};
    const TRichText langtext {
        Para({MakeRun(u"Mauerwerk der Au\u00DFenw\u00E4nde aus Kalksandstein, Rohdichteklasse 2,0, ", {}),
            MakeRun(u"Druckfestigkeitsklasse 20", {rsBold}), MakeRun(u", Mauerm\u00F6rtel MG IIa.", {})}),
        Para({MakeRun(u"Wanddicke 24 cm; H\u00F6he bis 3,00 m; einschlie\u00DFlich Aussparungen & Schlitze.", {})}),
        Para({MakeRun(u"Abrechnung nach VOB/C DIN 18330 \u2013 \u00DCberm\u00E4\u00DFe werden nicht verg\u00FCtet.", {rsItalic})}),
    };
    std::size_t made = 0;
    for (std::size_t t = 1; made < Positions && t <= 99; ++t) {
        auto& title = *doc->Items.emplace_back(std::make_unique<TGaebItem>(gkBereich));
        title.OZ = Number(t, 2);
        title.Kurztext = title.KurztextOrig = u"Titel " + title.OZ;
        for (std::size_t u = 1; made < Positions && u <= 99; ++u) {
            TGaebItem* sub = title.AddChild(gkBereich);
            sub->OZ = title.OZ + u"." + Number(u, 2);
            sub->Kurztext = sub->KurztextOrig = u"Untertitel " + sub->OZ;
            for (std::size_t p = 1; made < Positions && p <= 999; ++p, ++made) {
                TGaebItem* pos = sub->AddChild(gkPosition);
                // Positions step by ten: title 1, subtitle 2, p 3 give "01.02.0030".
                pos->OZ = sub->OZ + u"." + Number(p * 10, 4);
                pos->Kurztext = pos->KurztextOrig = u"Mauerwerk KS 24 cm, Au\u00DFenwand";
                pos->Langtext = langtext;
                pos->Menge = 12.5 + static_cast<double>(p);
                pos->HasMenge = true;
                pos->ME = u"m2";
                // Prices repeat every 50 positions: p = 53 gives 87.35 + 3/8 = 87.725.
                pos->EP = 87.35 + static_cast<double>(p % 50) / 8;
                pos->HasEP = true;
            }
        }
    }
    return doc;
}
