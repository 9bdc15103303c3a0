/*
 * Renders a TLvDiff as an aligned text table for the terminal and as JSON. The table has columns
 * kind, OZ, field, before and after: kind and field have fixed widths, OZ fits the widest OZ, and
 * the before and after widths come from the terminal's columns. A changed entry takes one line per
 * field with kind and OZ only on the first, a moved entry gets an extra "Lage" field, and range
 * totals, net totals and counts follow the table.
 */
#include "DiffText.h"

#include "TerminalText.h"
#include "model/NumberFormat.h"
#include "read/GaebCodepage.h"

#include <algorithm>

namespace {

// Texts longer than this are cut in the table even at full width.
constexpr std::size_t kMaxValueWidth = 60;
// The narrowest value column even on a small terminal; a line may then be wider than Columns.
constexpr std::size_t kMinValueWidth = 12;

// Width is measured with DisplayWidth rather than code units, and a longer text is never cut here.
std::u16string Pad(std::u16string S, std::size_t Width)
{
    const std::size_t w = DisplayWidth(S);
    if (w < Width)
        S.append(Width - w, u' ');
    return S;
}

// Right alignment, for the amounts of the range totals.
std::u16string PadLeft(std::u16string S, std::size_t Width)
{
    const std::size_t w = DisplayWidth(S);
    if (w < Width)
        S.insert(0, Width - w, u' ');
    return S;
}

std::u16string Amount(const std::optional<double>& V)
{
    // A missing amount is shown as an en dash.
    return V ? FormatGrouped(*V, 2) : std::u16string(u"\u2013");
}

// Where a position stands: its range and the position before it.
std::u16string PlaceText(const TGaebItem& P)
{
    // A first child has no predecessor and gets only "in" and its range's OZ.
    if (!P.Parent)
        return u"oberste Ebene";
    const std::u16string s = u"in " + Trim(P.Parent->OZ);
    const auto& list = P.Parent->Children;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i].get() == &P)
            return s + u" nach " + Trim(list[i - 1]->OZ);
    return s;
}

std::string Line(std::u16string S)
{
    // Removes the spaces left by padding, for example after an empty last column.
    while (!S.empty() && S.back() == u' ')
        S.pop_back();
    return U16ToUtf8(S) + "\n";
}

} // namespace

std::string DiffText(const TLvDiff& Diff, const std::string& OldName, const std::string& NewName, int Columns)
{
    std::string out = "Vergleich: " + SafeUtf8(OldName, false) + " (vorher) mit " + SafeUtf8(NewName, false) + " (nachher)\n\n";
    // Starts at 2, the width of the header "OZ".
    std::size_t ozWidth = 2;
    for (const TDiffEntry& e : Diff.Entries)
        ozWidth = std::max(ozWidth, DisplayWidth(SafeText(e.OZ)));
    const std::size_t kindWidth = 10, fieldWidth = 8;
    // With Columns 100 and ozWidth 10, fixed is 36 and each value column (100 − 36) / 2 = 32;
    // Columns 40 gives 2, raised to 12; Columns 0 keeps 60.
    const std::size_t fixed = kindWidth + 2 + ozWidth + 2 + fieldWidth + 2 + 2;
    std::size_t valueWidth = kMaxValueWidth;
    if (Columns > 0)
        valueWidth = std::clamp<std::size_t>(
            (static_cast<std::size_t>(Columns) > fixed ? static_cast<std::size_t>(Columns) - fixed : 0) / 2, kMinValueWidth,
            kMaxValueWidth);

    if (Diff.Entries.empty()) {
        out += "Die Positionen stimmen überein.\n";
    } else {
        out += Line(Pad(u"Art", kindWidth) + u"  " + Pad(u"OZ", ozWidth) + u"  " + Pad(u"Feld", fieldWidth) + u"  " +
                    Pad(u"vorher", valueWidth) + u"  nachher");
        for (const TDiffEntry& e : Diff.Entries) {
            const std::u16string kind = DiffKindName(e.Kind);
            const std::u16string lead = Pad(kind, kindWidth) + u"  " + Pad(SafeText(e.OZ), ozWidth) + u"  ";
            const std::u16string blank(kindWidth + 2 + ozWidth + 2, u' ');
            std::vector<TDiffField> fields = e.Fields;
            if (e.Moved)
                fields.push_back({u"Lage", PlaceText(*e.Old), PlaceText(*e.New)});
            if (fields.empty()) {
                const std::u16string text = FitWidth(SafeText(e.Kurztext), valueWidth);
                out += Line(lead + Pad(u"Kurztext", fieldWidth) + u"  " +
                            (e.Kind == dkAdded ? Pad(u"", valueWidth) + u"  " + text : Pad(text, valueWidth)));
                continue;
            }
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const TDiffField& f = fields[i];
                out += Line((i == 0 ? lead : blank) + Pad(f.Name, fieldWidth) + u"  " +
                            Pad(FitWidth(SafeText(f.Old), valueWidth), valueWidth) + u"  " +
                            FitWidth(SafeText(f.New), valueWidth));
            }
        }
    }

    if (!Diff.RangeTotals.empty()) {
        out += "\nBereichssummen:\n";
        std::size_t w = 2;
        for (const TDiffTotal& t : Diff.RangeTotals)
            w = std::max(w, DisplayWidth(SafeText(t.OZ)));
        for (const TDiffTotal& t : Diff.RangeTotals) {
            // Compared as printed with two decimals, so differences below a cent are not marked; a
            // total missing on either side is marked with "*".
            const bool same = t.Before && t.After && FormatGrouped(*t.Before, 2) == FormatGrouped(*t.After, 2);
            out += Line(Pad(SafeText(t.OZ), w) + u"  " + Pad(FitWidth(SafeText(t.Kurztext), 30), 30) + u"  " +
                        PadLeft(Amount(t.Before), 16) + u"  " + PadLeft(Amount(t.After), 16) + (same ? u"" : u"  *"));
        }
    }
    out += "\nGesamtsumme netto: vorher " + U16ToUtf8(FormatGrouped(Diff.NetBefore, 2)) + " \u20AC, nachher " +
           U16ToUtf8(FormatGrouped(Diff.NetAfter, 2)) + " \u20AC\n";
    out += std::to_string(Diff.Added) + " neu, " + std::to_string(Diff.Removed) + " entfallen, " +
           std::to_string(Diff.Changed) + " geändert, " + std::to_string(Diff.Moved) + " verschoben\n";
    return out;
}

// The "Lage" field is not in "felder"; a move shows only as "verschoben" and "ozVorher".
TJson DiffToJson(const TLvDiff& Diff)
{
    TJson positions = TJson::array();
    for (const TDiffEntry& e : Diff.Entries) {
        TJson p;
        p["art"] = U16ToUtf8(DiffKindName(e.Kind));
        p["oz"] = U16ToUtf8(e.OZ);
        p["ozVorher"] = U16ToUtf8(e.OldOZ);
        p["kurztext"] = U16ToUtf8(e.Kurztext);
        p["verschoben"] = e.Moved;
        TJson fields = TJson::array();
        for (const TDiffField& f : e.Fields)
            fields.push_back({{"feld", U16ToUtf8(f.Name)}, {"vorher", U16ToUtf8(f.Old)}, {"nachher", U16ToUtf8(f.New)}});
        p["felder"] = std::move(fields);
        positions.push_back(std::move(p));
    }
    TJson ranges = TJson::array();
    for (const TDiffTotal& t : Diff.RangeTotals) {
        TJson r;
        r["oz"] = U16ToUtf8(t.OZ);
        r["kurztext"] = U16ToUtf8(t.Kurztext);
        // A range total missing on one side becomes null.
        r["vorher"] = t.Before ? TJson(*t.Before) : TJson(nullptr);
        r["nachher"] = t.After ? TJson(*t.After) : TJson(nullptr);
        ranges.push_back(std::move(r));
    }
    TJson j;
    j["positionen"] = std::move(positions);
    j["bereiche"] = std::move(ranges);
    j["netto"] = {{"vorher", Diff.NetBefore}, {"nachher", Diff.NetAfter}};
    j["anzahl"] = {{"neu", Diff.Added}, {"entfallen", Diff.Removed}, {"geaendert", Diff.Changed}, {"verschoben", Diff.Moved}};
    return j;
}
