// Arbitrary GAEB 2000 bytes read into a document and laid out as the LV report
// (as a bid form when unpriced), without files. Checks that every placed line
// lies within the content area and every text piece within its column.

#include "pdf/GaebPdf.h"
#include "read/GaebP2000.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ReportGeometry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    std::unique_ptr<TGaebDoc> doc = BuildP2000Doc(ParseP2000(DecodeP2000Text(bytes)));

    TReport report(*doc, u"fuzz.P83", true, TDateTime {2026, 1, 2, 3, 4, 5});
    report.KeepJournal = true;
    report.Layout();
    if (report.Pdf->PageCount() < 2)
        std::abort();
    for (const TPlacedLine& p : report.Journal) {
        const TLL& l = p.Line;
        // A line starts below the header and ends above the content limit,
        // unless it opens a page and is higher than the page itself.
        if (p.Y < ContentTop - 0.01f || (p.Y + l.H > ContentLimit + 0.01f && p.Y > PageTopSlack))
            std::abort();
        for (const TSeg& s : l.Segs) {
            float end = s.X + TPdfDocument::TextWidth(s.Text, TReport::StyleToFont(s.Style), l.Size);
            if (s.X < 100 || end > 550.05f)
                std::abort();
        }
    }
    TBytes pdf = report.Pdf->SaveToBytes();
    if (pdf.size() < 6 || pdf.compare(pdf.size() - 6, 6, "%%EOF\n") != 0)
        std::abort();
    return 0;
}
