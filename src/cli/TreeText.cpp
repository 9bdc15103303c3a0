/*
 * Renders the LV as plain text for the terminal. CollectRows walks the item tree depth first into
 * one flat row per item, already made safe and with the OZ indented by depth. TreeText then
 * measures every column from the captions and the rows, narrows only the short-text column to the
 * given width, and writes the caption, a dash rule, the rows and the net total. InfoText writes
 * label–value lines from CountItems and the document's header fields. Both return UTF-8.
 */
#include "TreeText.h"

#include "DocStats.h"
#include "TerminalText.h"
#include "model/LvCells.h"
#include "model/NumberFormat.h"
#include "read/GaebCodepage.h"
#include "write/GaebEncode.h"

#include <algorithm>
#include <vector>

namespace {

// The short text keeps at least this many characters, however narrow the terminal.
constexpr std::size_t kMinTextWidth = 12;

struct TRow {
    // Indexed by the lc column constants, in the same order as the captions in TreeText.
    std::u16string Cells[LvColumnCount];
    std::vector<std::u16string> Labels; // provisional and alternative marks, each on a line below
};

void CollectRows(bool DocHasPrices, const TGaebItem& I, int Depth, std::vector<TRow>& Rows)
{
    TRow row;
    for (int col = 0; col < LvColumnCount; ++col)
        row.Cells[col] = SafeText(LvCellText(I, col, DocHasPrices));
    // Two blanks per level: a position two areas deep gets four leading blanks before its OZ.
    row.Cells[lcOZ] = std::u16string(static_cast<std::size_t>(Depth) * 2, u' ') + row.Cells[lcOZ];
    // Bedarf comes before PosLabel; an empty mark adds no line.
    for (const std::u16string* label : {&I.Bedarf, &I.PosLabel})
        if (!label->empty())
            row.Labels.push_back(SafeText(*label));
    Rows.push_back(std::move(row));
    for (const auto& c : I.Children)
        CollectRows(DocHasPrices, *c, Depth + 1, Rows);
}

std::u16string Pad(std::u16string_view S, std::size_t Width, bool AlignRight)
{
    // Width is measured in code points, not code units, so a surrogate pair pads like one
    // character. A text already wider than Width gets no padding.
    const std::size_t w = DisplayWidth(S);
    std::u16string padding(w < Width ? Width - w : 0, u' ');
    return AlignRight ? padding + std::u16string(S) : std::u16string(S) + padding;
}

void TrimLineEnd(std::u16string& Out)
{
    // Cuts only trailing blanks, and stops at the newline that ends the previous row.
    std::size_t end = Out.size();
    while (end > 0 && Out[end - 1] == u' ')
        --end;
    Out.resize(end);
}

std::u16string Join(std::initializer_list<std::u16string_view> Parts)
{
    // Empty parts are skipped, so no double or leading blanks appear: {"Rohbau", ""} gives
    // "Rohbau" and {"A", "B"} gives "A B".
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

std::string TreeText(const TGaebDoc& Doc, int Width)
{
    std::vector<TRow> rows;
    const bool hasPrices = Doc.HasPrices();
    for (const auto& i : Doc.Items)
        CollectRows(hasPrices, *i, 0, rows);

    TRow head;
    const char16_t* const names[LvColumnCount] = {u"OZ", u"Kurztext", u"Menge", u"ME", u"EP", u"GP"};
    for (int col = 0; col < LvColumnCount; ++col)
        head.Cells[col] = names[col];
    std::size_t widths[LvColumnCount] = {};
    // Starting from the captions means every column is at least as wide as its caption, so the
    // text column is at least 8 wide ("Kurztext").
    for (const TRow* r : {&head}) // the captions count as well
        for (int col = 0; col < LvColumnCount; ++col)
            widths[col] = DisplayWidth(r->Cells[col]);
    for (const TRow& r : rows) {
        for (int col = 0; col < LvColumnCount; ++col)
            widths[col] = std::max(widths[col], DisplayWidth(r.Cells[col]));
        for (const std::u16string& l : r.Labels)
            widths[lcBez] = std::max(widths[lcBez], DisplayWidth(l) + 2);
    }
    // Five blanks for six columns. This plus every width except the short text is the part that is
    // never shortened.
    std::size_t fixed = LvColumnCount - 1; // blanks between the columns
    for (int col = 0; col < LvColumnCount; ++col)
        if (col != lcBez)
            fixed += widths[col];
    if (Width > 0) {
        const auto w = static_cast<std::size_t>(Width);
        // With Width 80 and fixed 50 the text gets 30 columns. With fixed 75 it still gets 12, and
        // then the line is wider than the terminal. A text that is narrower than the room keeps
        // its own width.
        widths[lcBez] = std::min(widths[lcBez], std::max(kMinTextWidth, w > fixed ? w - fixed : 0));
    }

    std::u16string out;
    // Amount columns (Menge, EP, GP) are right-aligned; OZ, short text and unit are left-aligned.
    // Only the short text is cut, with FitWidth.
    auto line = [&](const TRow& r) {
        out += Pad(r.Cells[lcOZ], widths[lcOZ], false) + u' ';
        out += Pad(FitWidth(r.Cells[lcBez], widths[lcBez]), widths[lcBez], false) + u' ';
        out += Pad(r.Cells[lcMenge], widths[lcMenge], true) + u' ';
        out += Pad(r.Cells[lcME], widths[lcME], false) + u' ';
        out += Pad(r.Cells[lcEP], widths[lcEP], true) + u' ';
        out += Pad(r.Cells[lcGP], widths[lcGP], true);
        // A position without prices ends in padded empty EP and GP cells. Those trailing blanks
        // are removed here.
        TrimLineEnd(out);
        out += u'\n';
        for (const std::u16string& l : r.Labels) {
            // The OZ width plus one separating blank plus two blanks of indent. The text column is
            // at least 8 wide, so subtracting 2 cannot wrap around.
            out += std::u16string(widths[lcOZ] + 3, u' ') + FitWidth(l, widths[lcBez] - 2);
            out += u'\n';
        }
    };
    line(head);
    // The rule spans the whole line: fixed (all other columns and the blanks) plus the text
    // column.
    out += std::u16string(fixed + widths[lcBez], u'-') + u'\n';
    for (const TRow& r : rows)
        line(r);
    // The net total is printed with grouping, two decimals and a euro sign.
    out += u"\nNetto: " + FormatGrouped(Doc.Total(), 2) + u" \u20AC\n";
    return U16ToUtf8(out);
}

std::string InfoText(const TGaebDoc& Doc)
{
    TDocStats stats = CountItems(Doc);
    auto line = [](std::u16string_view Label, std::u16string_view Value) {
        std::u16string l(Label);
        l += u':';
        // Each label and its colon are padded to 20 UTF-16 units: "Format:" is 7, so 13 blanks
        // follow. A label of 20 or more still gets one blank.
        l.append(l.size() < 20 ? 20 - l.size() : 1, u' ');
        return l + SafeText(Value) + u'\n';
    };
    std::u16string out;
    out += line(u"Format", Doc.SourceFormat);
    // With an exchange phase the line reads "DA " + DP + " – " + its name. Without one, only
    // DPName's answer is shown.
    out += line(u"Austauschphase", Doc.DP.empty() ? DPName(Doc.DP) : u"DA " + Doc.DP + u" \u2013 " + DPName(Doc.DP));
    out += line(u"Projekt", Join({Doc.PrjName, Doc.PrjBez}));
    out += line(u"LV", Join({Doc.LVName, Doc.LVBez}));
    out += line(u"Datum", Doc.LVDatum);
    out += line(u"W\u00E4hrung", Doc.Waehrung);
    // The bidder line appears only when a name or the town is set. Street and postcode alone do
    // not bring it up.
    if (!Doc.BieterName1.empty() || !Doc.BieterName2.empty() || !Doc.BieterOrt.empty()) {
        std::u16string town = Join({Doc.BieterPLZ, Doc.BieterOrt});
        std::u16string bidder;
        // The cast gives the fourth pointer the same const type as the other three. Without it,
        // the braced list would not deduce one element type.
        for (const std::u16string* part : {&Doc.BieterName1, &Doc.BieterName2, &Doc.BieterStrasse,
                 static_cast<const std::u16string*>(&town)})
            if (!part->empty())
                bidder += (bidder.empty() ? u"" : u", ") + *part;
        out += line(u"Bieter", bidder);
    }
    out += line(u"Bereiche", IntText(stats.Bereiche));
    out += line(u"Positionen", IntText(stats.Positionen));
    out += line(u"Hinweise", IntText(stats.Hinweise));
    out += line(u"Ohne EP", IntText(stats.PositionenOhneEP));
    out += line(u"Netto", FormatGrouped(Doc.Total(), 2) + u" \u20AC");
    out += line(u"USt-Satz", FormatShort(Doc.UStSatz, 2) + u" %");
    out += line(u"Brutto", FormatGrouped(GrossTotal(Doc), 2) + u" \u20AC");
    return U16ToUtf8(out);
}
