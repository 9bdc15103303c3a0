#include "TreeText.h"

#include "DocStats.h"
#include "model/LvCells.h"
#include "model/NumberFormat.h"
#include "read/GaebCodepage.h"
#include "write/GaebEncode.h"

namespace {

constexpr std::size_t kOZWidth = 18;
constexpr std::size_t kTextWidth = 48;
constexpr std::size_t kNumberWidth = 14;
constexpr std::size_t kUnitWidth = 6;

// Cuts to Width characters (an ellipsis marks the cut) and pads with blanks.
std::u16string Cell(std::u16string_view S, std::size_t Width, bool AlignRight = false)
{
    std::u16string t(S);
    if (t.size() > Width)
        t = t.substr(0, Width - 1) + u"\u2026";
    std::u16string padding(Width - t.size(), u' ');
    return AlignRight ? padding + t : t + padding;
}

void ItemLines(const TGaebDoc& Doc, const TGaebItem& I, std::u16string& Out)
{
    std::u16string indent(static_cast<std::size_t>(I.Depth()) * 2, u' ');
    auto cell = [&](int Col) { return LvCellText(Doc, I, Col); };
    Out += Cell(indent + cell(lcOZ), kOZWidth) + u' ' + Cell(cell(lcBez), kTextWidth) + u' ' +
           Cell(cell(lcMenge), kNumberWidth, true) + u' ' + Cell(cell(lcME), kUnitWidth) + u' ' +
           Cell(cell(lcEP), kNumberWidth, true) + u' ' + Cell(cell(lcGP), kNumberWidth, true);
    // Trailing blanks go in place: trimming a copy of the whole text per row
    // made the listing quadratic in the size of the LV.
    std::size_t end = Out.size();
    while (end > 0 && Out[end - 1] <= u' ')
        --end;
    Out.resize(end);
    Out += u'\n';
    // Provisional and alternative marks stand on a line of their own below the position.
    for (const std::u16string* label : {&I.Bedarf, &I.PosLabel})
        if (!label->empty())
            Out += std::u16string(kOZWidth + 1, u' ') + u"  " + *label + u'\n';
    for (const auto& c : I.Children)
        ItemLines(Doc, *c, Out);
}

std::u16string Join(std::initializer_list<std::u16string_view> Parts)
{
    std::u16string s;
    for (auto p : Parts) {
        if (p.empty())
            continue;
        if (!s.empty())
            s += u' ';
        s += p;
    }
    return s;
}

} // namespace

std::string TreeText(const TGaebDoc& Doc)
{
    std::u16string out = Cell(u"OZ", kOZWidth) + u' ' + Cell(u"Kurztext", kTextWidth) + u' ' +
                         Cell(u"Menge", kNumberWidth, true) + u' ' + Cell(u"ME", kUnitWidth) + u' ' +
                         Cell(u"EP", kNumberWidth, true) + u' ' + Cell(u"GP", kNumberWidth, true);
    out = TrimRight(out) + u'\n';
    out += std::u16string(kOZWidth + kTextWidth + 2 * kNumberWidth + kUnitWidth + kNumberWidth + 5, u'-') + u'\n';
    for (const auto& i : Doc.Items)
        ItemLines(Doc, *i, out);
    out += u"\nNetto: " + FormatGrouped(Doc.Total(), 2) + u" \u20AC\n";
    return U16ToUtf8(out);
}

std::string InfoText(const TGaebDoc& Doc)
{
    TDocStats stats = CountItems(Doc);
    auto line = [](std::u16string_view Label, std::u16string_view Value) {
        std::u16string l(Label);
        l += u':';
        l.append(l.size() < 20 ? 20 - l.size() : 1, u' ');
        return l + std::u16string(Value) + u'\n';
    };
    std::u16string out;
    out += line(u"Format", Doc.SourceFormat);
    out += line(u"Austauschphase", Doc.DP.empty() ? DPName(Doc.DP) : u"DA " + Doc.DP + u" \u2013 " + DPName(Doc.DP));
    out += line(u"Projekt", Join({Doc.PrjName, Doc.PrjBez}));
    out += line(u"LV", Join({Doc.LVName, Doc.LVBez}));
    out += line(u"Datum", Doc.LVDatum);
    out += line(u"W\u00E4hrung", Doc.Waehrung);
    out += line(u"Bereiche", Utf8ToU16(std::to_string(stats.Bereiche)));
    out += line(u"Positionen", Utf8ToU16(std::to_string(stats.Positionen)));
    out += line(u"Hinweise", Utf8ToU16(std::to_string(stats.Hinweise)));
    out += line(u"Ohne EP", Utf8ToU16(std::to_string(stats.PositionenOhneEP)));
    out += line(u"Netto", FormatGrouped(Doc.Total(), 2) + u" \u20AC");
    out += line(u"USt-Satz", FormatShort(Doc.UStSatz, 2) + u" %");
    out += line(u"Brutto", FormatGrouped(GrossTotal(Doc), 2) + u" \u20AC");
    return U16ToUtf8(out);
}
