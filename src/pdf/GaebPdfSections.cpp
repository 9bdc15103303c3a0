/*
 * Builds the sections of the LV report: the cover, the preliminary remarks, the tree of ranges,
 * positions and remarks, the summary and the signature. Most builders turn content into TLines:
 * gaps, sums, quantity lines, entries, rows and totals. PlaceBlock places those lines, and each
 * Draw method then advances Y by a fixed spacing. With Prices, amounts are printed; otherwise they
 * are left blank, and in FormMode they become fields with calculation scripts, numbered by PosNo,
 * SumNo and CarryNo. ItemField maps each range and each priced position to its total field, so
 * enclosing sums and the summary rows can refer to it. Summary rows only get fields for ranges
 * already entered there, so the item tree must be drawn before the summary.
 */
#include "pdf/GaebPdf.h"

#include "model/BidderEntries.h"
#include "model/LvCells.h"
#include "model/NumberFormat.h"

using namespace ReportGeometry;

namespace {

// Point size of the body text of preliminary remarks, positions and remarks.
constexpr float TextSize = 9;

// Upper case for the Latin letters, umlauts and accented letters of Windows-1252.
char16_t UpperLatin(char16_t C)
{
    // Subtracting 0x20 maps 0xE0–0xFE onto 0xC0–0xDE, e.g. 0xE4 to 0xC4; 0xF7 is skipped because
    // 0xD7 is not its capital, and 0xFF stays unchanged.
    if ((C >= u'a' && C <= u'z') || (C >= 0xE0 && C <= 0xFE && C != 0xF7))
        return static_cast<char16_t>(C - 0x20);
    return C;
}

bool EqualsIgnoringCase(std::u16string_view A, std::u16string_view B)
{
    // UpperLatin maps one code unit to one code unit, so strings of different length can never
    // match.
    if (A.size() != B.size())
        return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (UpperLatin(A[i]) != UpperLatin(B[i]))
            return false;
    return true;
}

// Example: Prefix u"EP_" and N 12 give u"EP_12"; the digits are ASCII, so widening each char keeps
// its value.
std::u16string Numbered(std::u16string_view Prefix, int N)
{
    std::string digits = std::to_string(N);
    return std::u16string(Prefix) + std::u16string(digits.begin(), digits.end());
}

// A line that only takes up vertical space of height H inside a block.
TLL Gap(float H)
{
    TLL l;
    l.Kind = lkGap;
    l.H = H;
    return l;
}

} // namespace

std::u16string FormatMoney(double V)
{
    return FormatGrouped(V, 2);
}

std::u16string FormatQty(double V)
{
    return FormatGrouped(V, 3);
}

// "m2" and "m3" in any case become the superscript forms; any other unit is printed as given.
std::u16string UnitText(std::u16string_view ME)
{
    if (EqualsIgnoringCase(ME, u"m2"))
        return u"m\u00B2";
    if (EqualsIgnoringCase(ME, u"m3"))
        return u"m\u00B3";
    return std::u16string(ME);
}

void TReport::DrawCover()
{
    // Y is set to 86 rather than continued, so the title always starts at the same height.
    Y = 86;
    Pdf->TextOut(45, Y + 17, u"Leistungsverzeichnis", pfBold, 18, 0);
    Y += 28;
    Pdf->TextOut(45, Y + 11, DPName(Doc.DP), pfRegular, 11, 0.35f);
    Y += 26;
    PlaceBlock(CoverRows(), false);
    Y += 6;
    Pdf->Line(45, Y, 550, Y, 0.8f, 0);
    Y += 16;
}

TLines TReport::CoverRows()
{
    const TGaebDoc& d = Doc;
    TLines rows;
    std::u16string projekt = d.PrjBez;
    // Both names give "Bez (Name)"; only one of them gives that one alone.
    if (!d.PrjName.empty())
        projekt = d.PrjBez.empty() ? d.PrjName : d.PrjBez + u" (" + d.PrjName + u")";
    AddCoverRow(u"Projekt", projekt, rows);
    std::u16string lv = d.LVBez;
    // With an LVName the row reads "Name – Bez"; otherwise it is the plain LVBez.
    if (!d.LVName.empty())
        lv = d.LVName + u" \u2013 " + d.LVBez;
    AddCoverRow(u"Leistungsverzeichnis", lv, rows);
    std::u16string ag;
    // Address lines are joined with line feeds, which AddCoverRow splits again into separately
    // wrapped pieces.
    for (std::size_t i = 0; i < d.AGAdresse.size(); ++i) {
        if (i > 0)
            ag += u'\n';
        ag += d.AGAdresse[i];
    }
    AddCoverRow(u"Auftraggeber", ag, rows);
    AddCoverRow(u"Vergabenummer", d.VergNr, rows);
    AddCoverRow(u"Datum", d.LVDatum, rows);
    AddCoverRow(u"W\u00E4hrung", d.Waehrung, rows);
    std::u16string format = d.SourceFormat;
    // Without a DP the row is the plain source format; with one it adds "DA", the DP code and its
    // name.
    if (!d.DP.empty())
        format = d.SourceFormat + u", DA " + d.DP + u" \u2013 " + DPName(d.DP);
    AddCoverRow(u"Datenformat", format, rows);
    AddCoverRow(u"Erstellt mit", d.ProgSystem, rows);
    AddCoverRow(u"Quelldatei", SourceName, rows);
    return rows;
}

void TReport::AddCoverRow(std::u16string_view Label, std::u16string_view Value, TLines& Rows)
{
    // A value that is empty or only whitespace adds no row at all, not even its gap.
    if (TrimView(Value).empty())
        return;
    const std::size_t first = Rows.size();
    std::size_t start = 0;
    while (true) {
        std::size_t lf = Value.find(u'\n', start);
        // For the last piece npos is passed as the count, which takes the rest of the string.
        std::u16string_view piece = Value.substr(start, lf == std::u16string_view::npos ? lf : lf - start);
        std::u16string noOZ;
        // The value column starts at x 160 and is 390 wide; noOZ is empty, so no line carries an
        // ordinal number.
        TextToLines(piece, TRunStyle{}, 160, 390, 9.5f, Rows, noOZ);
        if (lf == std::u16string_view::npos)
            break;
        start = lf + 1;
    }
    // The label goes on the first line of the value only, so a multi-line address shows it once.
    Rows[first].Lbl = std::u16string(Label);
    Rows.push_back(Gap(4));
}

void TReport::DrawVorbemerkungen()
{
    // Without preliminary remarks not even the heading is drawn.
    if (Doc.Vorbemerkungen.empty())
        return;
    AddHeading(u"", u"Vorbemerkungen", 10.5f);
    // FPlace names the section being placed; each builder sets it before its lines are made.
    FPlace = u"Vorbemerkungen";
    TLines lines;
    std::u16string noOZ;
    ParasToLines(Doc.Vorbemerkungen, TextX, TextW, TextSize, lines, noOZ);
    PlaceBlock(lines, false);
    Y += 14;
}

void TReport::DrawItems(const std::vector<std::unique_ptr<TGaebItem>>& Items, int Depth)
{
    for (const auto& item : Items) {
        switch (item->Kind) {
        case gkBereich:
            DrawRange(*item, Depth);
            break;
        case gkPosition:
            DrawPosition(*item);
            break;
        case gkHinweis:
            DrawRemark(*item);
            break;
        }
    }
}

void TReport::DrawRange(const TGaebItem& R, int Depth)
{
    // The scope is pushed before the heading, so the heading can be linked to its index, size
    // minus one.
    FCarry.push_back(TCarryScope{&R, false, 0, {}});
    // Top-level ranges get a 10.5 pt heading, nested ones 9.5 pt.
    AddHeading(R.OZ, R.Kurztext, Depth == 0 ? 10.5f : 9.5f);
    FPendingHeadings.back().Scope = static_cast<int>(FCarry.size()) - 1;
    DrawItems(R.Children, Depth + 1);
    // The sum line is placed while this range's scope is still on the stack.
    PlaceBlock(TLines{RangeSumLine(R)}, false);
    FCarry.pop_back();
    // Popped first, so CarryItem sees the enclosing scope on top of FCarry.
    CarryItem(R);
    Y += 14;
}

bool TReport::CarryLine(TLL& Line)
{
    const TCarryScope* scope = CarriedScope();
    // Without a carried scope, Line is left untouched and no carry line is made.
    if (!scope)
        return false;
    Line = TLL{};
    Line.Kind = lkCarry;
    Line.H = CarryHeight;
    std::u16string label = u"\u00DCbertrag";
    if (scope->Range)
        label += u" " + scope->Range->OZ + u" " + scope->Range->Kurztext;
    // The label is fitted to 355 points so it stays clear of the amount column.
    Line.Lbl = TPdfDocument::FitText(label, pfItalic, 9, 355);
    if (Prices)
        Line.GP = FormatMoney(scope->Amount);
    else
        Line.Blank = true;
    if (FormMode) {
        // CarryNo grows with every carry line, so a scope carried over several pages gets a new
        // field each time.
        ++CarryNo;
        Line.FieldGP = Numbered(u"Uebertrag_", CarryNo);
        Line.CalcGP = SumScript(scope->Fields);
    }
    return true;
}

TLL TReport::RangeSumLine(const TGaebItem& R)
{
    TLL l;
    l.Kind = lkSum;
    l.H = 22;
    l.Lbl = TPdfDocument::FitText(u"Summe " + R.OZ + u" " + R.Kurztext, pfBold, 9, 355);
    if (Prices)
        l.GP = FormatMoney(R.Total());
    else
        l.Blank = true;
    if (FormMode) {
        // Taken after the children were drawn: ranges are numbered in post-order.
        ++SumNo;
        l.FieldGP = Numbered(u"Summe_", SumNo);
        // The range total is scripted as the sum of its children's fields, which exist because the
        // children were built first.
        l.CalcGP = SumScript(FieldNamesOf(R.Children));
        // Recorded so the enclosing range's sum and the summary row can refer to this field.
        ItemField[&R] = l.FieldGP;
    }
    return l;
}

void TReport::DrawPosition(const TGaebItem& P)
{
    PlaceBlock(PositionLines(P), false);
    CarryItem(P);
    Y += 9;
}

TLines TReport::PositionLines(const TGaebItem& P)
{
    FPlace = u"Position " + P.OZ;
    TLines lines;
    // oz is handed to each builder in turn by reference.
    std::u16string oz = P.OZ;
    if (!P.Kurztext.empty())
        TextToLines(P.Kurztext, TRunStyle{rsBold}, TextX, TextW, TextSize, lines, oz);
    // A long text that repeats the short text as its first paragraph does not print it twice.
    // Read for this position only when it is not read yet: the report walks every text of the LV.
    const TLangtext::TPeek full = P.Langtext.Peek();
    // lang points either into the peeked text or into shortened, which lives until the end of this
    // method.
    const TRichText* lang = &*full;
    TRichText shortened;
    // Example: Kurztext "Beton C25/30" and a first paragraph " beton c25/30 " match after trimming
    // and case folding, so that paragraph is dropped.
    if (!full->empty() && !P.Kurztext.empty() && !(*full)[0].IsImage()
        && EqualsIgnoringCase(TrimView((*full)[0].PlainText()), TrimView(P.Kurztext))) {
        shortened.assign(full->begin() + 1, full->end());
        lang = &shortened;
    }
    if (!lang->empty()) {
        // The 3-point gap separates short and long text only when both are printed.
        if (!P.Kurztext.empty())
            lines.push_back(Gap(3));
        ParasToLines(*lang, TextX, TextW, TextSize, lines, oz);
    }
    TLL q;
    q.Kind = lkQty;
    q.H = 19.52f;
    q.OZ = oz; // still set only when no text or picture line took it
    if (P.HasMenge)
        q.Menge = FormatQty(P.Menge);
    q.ME = UnitText(P.ME);
    // A unit price with a fraction of a cent keeps its third decimal, as in
    // the table and the files; the total beside it is computed from it.
    if (P.HasEP)
        q.EP = PriceText(P.EP);
    double gp = 0;
    // GP stays empty when PosTotal reports no total.
    if (P.PosTotal(gp))
        q.GP = FormatMoney(gp);
    q.Blank = !Prices;
    q.NoGP = P.Excluded;
    q.Lbl = P.Bedarf;
    // Bedarf and PosLabel are joined with ", " when both are set.
    if (!P.PosLabel.empty())
        q.Lbl = P.Bedarf.empty() ? P.PosLabel : P.Bedarf + u", " + P.PosLabel;
    if (FormMode) {
        // EP_n and GP_n share one counter, so a position's fields carry the same number.
        ++PosNo;
        q.FieldEP = Numbered(u"EP_", PosNo);
        q.FieldOZ = Trim(P.OZ);
        // Excluded positions get a unit-price field but no total field, and are not entered in
        // ItemField.
        if (!P.Excluded) {
            q.FieldGP = Numbered(u"GP_", PosNo);
            // Without a quantity the total field has no calculation script.
            if (P.HasMenge)
                q.CalcGP = PositionScript(q.FieldEP, P.Menge);
            ItemField[&P] = q.FieldGP;
        }
    }
    // The entries stand above the price line, which ends the position: a page
    // break after it carries the position's total.
    if (FormMode)
        AddEntryLines(P, *full, lines);
    lines.push_back(std::move(q));
    return lines;
}

void TReport::AddEntryLines(const TGaebItem& P, const TRichText& Text, TLines& Lines) const
{
    auto key = EntryKeys.find(&P);
    // Items without an entry key get no entry lines.
    if (key == EntryKeys.end())
        return;
    // Entries are numbered among all bidder entries of the text, so a field
    // keeps its name when an entry before it has been filled.
    int nr = 0;
    // nr counts every bidder entry, filled or open, but only open ones produce lines. Example:
    // three entries with the second filled give lines for numbers 1 and 3.
    for (const TRichPara& para : Text) {
        // before restarts with each paragraph, so an entry without a caption is labelled by the
        // text before it in its own paragraph.
        std::u16string before;
        for (const TRun& run : para.Runs) {
            const bool entry = run.Compl && run.Compl->Kind == ckBidder;
            nr += entry ? 1 : 0;
            if (entry && run.Compl->IsOpen()) {
                TLL e;
                e.Kind = lkEntry;
                e.H = 17;
                // If the caption is empty and no text precedes the entry, the label falls back to
                // "Angabe".
                e.Lbl = run.Compl->Caption.empty() ? Trim(before) : ParasToPlain(run.Compl->Caption);
                if (e.Lbl.empty())
                    e.Lbl = u"Angabe";
                e.FieldEntry = BidderEntryFieldName(key->second, nr);
                e.FieldOZ = key->second;
                Lines.push_back(std::move(e));
            }
            before += run.Text;
        }
    }
}

void TReport::DrawRemark(const TGaebItem& H)
{
    // Placed also when empty, so that a heading waiting for it is drawn.
    PlaceBlock(RemarkLines(H), false);
    Y += 10;
}

TLines TReport::RemarkLines(const TGaebItem& H)
{
    // Remarks have no ordinal number; their short text names them.
    FPlace = u"Hinweistext";
    if (!H.Kurztext.empty())
        FPlace += u" \u201E" + TPdfDocument::FitText(H.Kurztext, pfRegular, 9, 150) + u"\u201C";
    TLines lines;
    std::u16string noOZ;
    if (!H.Kurztext.empty())
        TextToLines(H.Kurztext, TRunStyle{rsBold}, TextX, TextW, TextSize, lines, noOZ);
    const auto text = H.Langtext.Peek();
    // Long text is added even when the short text is empty.
    ParasToLines(*text, TextX, TextW, TextSize, lines, noOZ);
    if (FormMode)
        AddEntryLines(H, *text, lines);
    return lines;
}

void TReport::DrawSummary()
{
    // The summary always starts on a new page.
    NewPage();
    AddHeading(u"", u"Zusammenstellung", 10.5f);
    PlaceBlock(SummaryLines(), true);
    // The bidder's signature block is drawn only on unpriced reports.
    if (Prices)
        return;
    DrawSignature();
}

TLines TReport::SummaryLines()
{
    TLines lines;
    bool anyRange = false;
    for (const auto& item : Doc.Items)
        anyRange = anyRange || item->Kind == gkBereich;
    // Range rows are listed only when a top-level item is a range; otherwise just the totals
    // follow.
    if (anyRange)
        CollectSummaryRows(Doc.Items, 0, lines);
    lines.push_back(Gap(10));

    TLL net;
    net.Kind = lkTotal;
    net.H = 26;
    net.Lbl = u"Gesamtsumme netto";
    if (Prices) {
        net.GP = FormatMoney(Doc.Total());
    } else {
        net.Blank = true;
        if (FormMode) {
            net.FieldGP = u"Netto";
            // Net is scripted as the sum of the top-level items' fields.
            net.CalcGP = SumScript(FieldNamesOf(Doc.Items));
        }
    }
    if (Prices) {
        // The VAT and gross lines as the editor's totals show them; the
        // double underline goes to the gross total.
        net.Plain = true;
        lines.push_back(std::move(net));
        // Example: total 1000.00 at UStSatz 19 gives VAT 190.00 and gross 1190.00, each rounded by
        // RoundPosTotal.
        const double vat = RoundPosTotal(Doc.Total() * UStSatz / 100);
        TLL tax;
        tax.Kind = lkSum;
        tax.H = 22;
        tax.Plain = true;
        tax.Lbl = u"zzgl. USt " + FormatShort(UStSatz, 2) + u" %";
        tax.GP = FormatMoney(vat);
        lines.push_back(std::move(tax));
        TLL gross;
        gross.Kind = lkTotal;
        gross.H = 26;
        gross.Lbl = u"Gesamtsumme brutto";
        gross.GP = FormatMoney(RoundPosTotal(Doc.Total() + vat));
        lines.push_back(std::move(gross));
        return lines;
    }
    lines.push_back(std::move(net));

    TLL vat;
    vat.Kind = lkSum;
    vat.H = 22;
    vat.Blank = true;
    // In FormMode the rate is a field of its own; without forms a blank line is printed to write
    // the rate by hand.
    if (FormMode) {
        vat.Lbl = u"zzgl. Umsatzsteuer";
        vat.FieldRate = u"USt_Satz";
        vat.FieldGP = u"USt";
        vat.CalcGP = VatScript();
    } else {
        vat.Lbl = u"zzgl. Umsatzsteuer  ______ %";
    }
    lines.push_back(std::move(vat));

    TLL gross;
    gross.Kind = lkTotal;
    gross.H = 26;
    gross.Lbl = u"Gesamtsumme brutto";
    gross.Blank = true;
    if (FormMode) {
        gross.FieldGP = u"Brutto";
        gross.CalcGP = GrossScript();
    }
    lines.push_back(std::move(gross));
    return lines;
}

void TReport::CollectSummaryRows(const std::vector<std::unique_ptr<TGaebItem>>& Items, int Depth, TLines& Rows)
{
    for (const auto& item : Items) {
        if (item->Kind != gkBereich)
            continue;
        TLL r;
        r.Kind = lkRow;
        r.H = 17.52f;
        r.OZ = item->OZ;
        r.Lbl = item->Kurztext;
        // Example: depth 2 indents by 24 points; only top-level rows are bold.
        r.Indent = 12.0f * static_cast<float>(Depth);
        r.Bold = Depth == 0;
        if (Prices)
            r.GP = FormatMoney(item->Total());
        else
            r.Blank = true;
        if (FormMode) {
            // A row gets a field only when the range's sum field is already recorded, e.g.
            // Z_Summe_3 copying Summe_3.
            auto f = ItemField.find(item.get());
            if (f != ItemField.end()) {
                r.FieldGP = u"Z_" + f->second;
                r.CalcGP = SumScript({f->second});
            }
        }
        Rows.push_back(std::move(r));
        // Children follow their parent's row, so the summary lists ranges in pre-order while their
        // sums were numbered in post-order.
        CollectSummaryRows(item->Children, Depth + 1, Rows);
    }
}

void TReport::DrawSignature()
{
    // The signature needs 90 points below Y; otherwise it moves to a new page.
    if (Y + 90 > ContentLimit)
        NewPage();
    Y += 60;
    Pdf->Line(45, Y, 245, Y, 0.5f, 0);
    Pdf->TextOut(45, Y + 10, u"Ort, Datum", pfRegular, 7.5f, 0.4f);
    if (FormMode)
        AddPlaceDateField(Y);
    Pdf->Line(320, Y, 550, Y, 0.5f, 0);
    Pdf->TextOut(320, Y + 10, u"Unterschrift / Firmenstempel des Bieters", pfRegular, 7.5f, 0.4f);
}
