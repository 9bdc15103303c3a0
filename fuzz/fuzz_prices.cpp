// The price sources read whatever a bidder or a spreadsheet hands in: a CSV
// table, a workbook (a ZIP of XML parts) or a PDF form. Each must refuse a
// damaged or crafted file with EGaebError, never crash, hang or unpack
// without bound; the checks behind them must hold for whatever they yield.

#include "model/GaebError.h"
#include "prices/PriceReaders.h"
#include "prices/PriceSource.h"

#include <cstddef>
#include <cstdint>

namespace {

// The tender of the seeds: two positions in one range, the first asking the
// bidder for one entry in its text.
std::unique_ptr<TGaebDoc> MakeTender()
{
    auto d = std::make_unique<TGaebDoc>();
    auto& range = *d->Items.emplace_back(std::make_unique<TGaebItem>(gkBereich));
    range.OZ = u"01";
    for (const char16_t* oz : {u"01.0010", u"01.0020"}) {
        TGaebItem* p = range.AddChild(gkPosition);
        p->OZ = oz;
        p->Kurztext = u"Position";
        p->Menge = 10;
        p->HasMenge = true;
        p->ME = u"m";
    }
    TTextComplement entry;
    entry.Empty = true;
    TRichPara para;
    para.Runs.emplace_back(u"Fabrikat: ");
    para.Runs.emplace_back(ComplementText(entry), TRunStyle{}, TComplementPtr(entry));
    range.Children[0]->SetLangtext({para});
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    try {
        static const std::unique_ptr<TGaebDoc> tender = MakeTender();
        TPriceTable table;
        switch (DetectPriceSource(bytes.substr(0, 4096))) {
        case psPdfForm: table = ReadPdfFormPrices(*tender, bytes); break;
        case psXlsx: table = ReadXlsxPrices(bytes); break;
        case psCsv: table = ReadCsvPrices(bytes); break;
        case psGaeb: return 0; // the loading target reads GAEB files
        }
        // Applied to a tender of its own: the prices change it.
        auto doc = MakeTender();
        const TPriceResult r = ApplyPriceTable(*doc, table, true);
        if (r.Set + r.Changed + r.Cleared > 2 || r.EntriesSet + r.EntriesChanged + r.EntriesCleared > 1)
            __builtin_trap();
    } catch (const EGaebError&) {
    }
    return 0;
}
