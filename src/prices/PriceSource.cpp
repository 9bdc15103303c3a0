/*
 * Finds a price source's kind from its first bytes and hands the file to the matching reader.
 * PlanPrices checks every price and entry offer of the resulting table against the tender: the OZ
 * exists, is no range and is not repeated, and the price parses and keeps the total within GAEB's
 * limit. It throws one EGaebError listing all faults before the document is touched.
 * ApplyPricePlan then writes the unit prices and entry values, skipping changes whose review was
 * declined, and counts what it did for PriceResultText. ApplyPriceTable runs both with every
 * review taken or every one declined.
 */
#include "prices/PriceSource.h"

#include "model/BidderEntries.h"
#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "model/NumberFormat.h"
#include "model/UserNumber.h"
#include "prices/PriceReaders.h"
#include "read/GaebCodepage.h"
#include "write/GaebEncode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace {

// GAEB DA XML holds a total in 13 digits with 2 decimals; GAEB 2000 takes no more.
constexpr double kMaxTotal = 1e11;
// A faulty source is reported in full up to this many lines.
constexpr std::size_t kMaxFaultLines = 50;
// The first bytes that tell the kind of a source.
constexpr std::size_t kHeadSize = 4096;

bool IsDigit(char16_t C)
{
    return C >= u'0' && C <= u'9';
}

// Depth-first in document order, descending into every item's children.
void CollectPositions(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<TGaebItem*>& Out)
{
    for (const auto& item : Items) {
        if (item->Kind == gkPosition)
            Out.push_back(item.get());
        CollectPositions(item->Children, Out);
    }
}

// Descends only through ranges; the map serves as a set of trimmed range OZ.
void CollectRangeOZs(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::map<std::u16string, bool>& Out)
{
    for (const auto& item : Items) {
        if (item->Kind == gkBereich) {
            Out[Trim(item->OZ)] = true;
            CollectRangeOZs(item->Children, Out);
        }
    }
}

// The digits of an OZ without separators and leading zeros: what a spreadsheet
// keeps of "01.010" when it reads it as the number 1010.
std::u16string NumberForm(std::u16string_view OZ)
{
    // Any character but a digit, '.' or ' ' gives no form. All zeros give none either, so "0.0"
    // matches nothing.
    std::u16string d;
    for (char16_t c : OZ) {
        if (IsDigit(c))
            d += c;
        else if (c != u'.' && c != u' ')
            return {};
    }
    std::size_t nz = d.find_first_not_of(u'0');
    return nz == std::u16string::npos ? std::u16string() : d.substr(nz);
}

std::string UnknownOZ(const TPriceTable& Table, const TPriceEntry& E, const std::vector<TGaebItem*>& Positions)
{
    std::string msg = "Die OZ " + QuotedCell(E.OZ) + " gibt es im LV nicht.";
    if (Table.Kind != psCsv && Table.Kind != psXlsx)
        return msg;
    // Hints are given only for OZ a spreadsheet could have turned into a number: digits, commas
    // and points, or a cell stored as a number.
    bool numeric = !E.OZ.empty();
    for (char16_t c : E.OZ)
        numeric = numeric && (IsDigit(c) || c == u',' || c == u'.');
    if (!numeric && !E.OZWasNumber)
        return msg;
    std::u16string meant;
    // A CSV cell "1010" matches the tender's "01.010" through NumberForm and is named as the OZ
    // meant.
    if (AllDigits(E.OZ)) {
        const std::u16string key = NumberForm(E.OZ);
        for (const TGaebItem* p : Positions) {
            if (!key.empty() && NumberForm(Trim(p->OZ)) == key) {
                meant = Trim(p->OZ);
                break;
            }
        }
    }
    if (Table.Kind == psXlsx) {
        if (!E.OZWasNumber)
            return msg;
        return msg + " Die Zelle enthält eine Zahl statt eines Textes; die Spalte OZ als Text formatieren und die OZ "
                     "neu eintragen.";
    }
    msg += " Hat das Tabellenprogramm sie als Zahl gelesen";
    if (!meant.empty())
        msg += " (gemeint ist wohl " + QuotedCell(meant) + ")";
    msg += "? Dann die Spalte OZ beim Öffnen der CSV-Datei als Text einlesen lassen.";
    return msg;
}

std::string FormatFaults(std::vector<TPriceFault> Faults)
{
    // The stable sort keeps faults of equal Order in the order they were found. Only the first
    // kMaxFaultLines are listed, then the count of the rest.
    std::stable_sort(Faults.begin(), Faults.end(),
        [](const TPriceFault& A, const TPriceFault& B) { return A.Order < B.Order; });
    std::string out;
    const std::size_t shown = std::min(Faults.size(), kMaxFaultLines);
    for (std::size_t i = 0; i < shown; ++i)
        out += "\n" + (Faults[i].Where.empty() ? std::string() : Faults[i].Where + ": ") + Faults[i].Message;
    if (Faults.size() > shown)
        out += "\n\u2026 und " + std::to_string(Faults.size() - shown) + " weitere Fehler.";
    return out;
}

// A number the source stores as a number, checked by the same rules as a
// typed one: its shortest decimal form in German notation.
bool CheckStoredPrice(double V, double& Value, std::string& Why)
{
    if (!std::isfinite(V)) {
        Why = "Der Preis ist keine Zahl.";
        return false;
    }
    char buf[400];
    // The buffer holds any finite double in fixed notation. 12.5 gives "12.5" and then "12,5",
    // checked by the same rules as a typed price.
    auto r = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::fixed);
    std::u16string text(buf, r.ptr);
    for (char16_t& c : text)
        if (c == u'.')
            c = u',';
    if (!ParseStrictNumber(text, unPrice, Value, Why))
        return false;
    // The stored double is kept, not the value parsed back from its text.
    Value = V;
    return true;
}

// The entries the table offers, checked against the entries of the LV's
// positions and remarks; faults join the price faults.
void PlanEntries(const TGaebDoc& Doc, const TPriceTable& Table, TPricePlan& Plan, std::vector<TPriceFault>& Faults)
{
    if (Table.EntryValues.empty())
        return;
    std::map<std::u16string, bool> known;
    // Entry offers may name a position or any text holding entries, so both kinds of OZ count as
    // known.
    for (const TGaebItem* p : PricePositions(Doc))
        known[Trim(p->OZ)] = true;
    std::map<std::u16string, int> count; // entries of the text with the most of them
    std::map<std::pair<std::u16string, int>, std::vector<TBidderEntry>> byKey;
    {
        std::map<const TGaebItem*, int> perItem;
        for (TBidderEntry& e : CollectBidderEntries(Doc)) {
            known[e.Key] = true;
            // For each OZ, the largest number of entries one item with that OZ has, used to say
            // how many the text offers.
            count[e.Key] = std::max(count[e.Key], ++perItem[e.Item]);
            // Several items can share an OZ and number; one offer changes all of them.
            byKey[{e.Key, e.Nr}].push_back(std::move(e));
        }
    }
    std::map<std::pair<std::u16string, int>, const TEntryOffer*> seen;
    for (const TEntryOffer& o : Table.EntryValues) {
        const std::u16string oz = Trim(o.OZ);
        if (oz.empty()) {
            Faults.push_back({o.Order, o.OZWhere, "Die OZ fehlt."});
            continue;
        }
        if (!known.contains(oz)) {
            Faults.push_back({o.Order, o.OZWhere, "Die OZ " + QuotedCell(oz) + " gibt es im LV nicht."});
            continue;
        }
        auto found = byKey.find({oz, o.Nr});
        if (found == byKey.end()) {
            const int n = count.contains(oz) ? count[oz] : 0;
            Faults.push_back({o.Order, o.Where,
                n == 0 ? U16ToUtf8(EntryOwnerName(oz)) + " hat keine Bieterangabe im Text."
                       : U16ToUtf8(EntryOwnerName(oz)) + " hat " + (n == 1 ? std::string("nur eine Bieterangabe")
                                                                        : "nur " + std::to_string(n) + " Bieterangaben") +
                             " im Text, nicht die Angabe " + std::to_string(o.Nr) + "."});
            continue;
        }
        auto [it, fresh] = seen.emplace(found->first, &o);
        if (!fresh) {
            Faults.push_back({o.Order, o.Where,
                "Die Angabe " + std::to_string(o.Nr) + " der OZ " + QuotedCell(oz) + " steht schon in " +
                    it->second->RowName + "."});
            continue;
        }
        const std::u16string value = Trim(o.Value);
        // A blank value clears an entry only in a source whose blanks clear.
        if (value.empty() && !Table.BlankClears)
            continue;
        for (const TBidderEntry& e : found->second) {
            // The same value again is no change: the text keeps its form as read.
            if (value.empty() ? e.Open : (!e.Open && e.Value == value))
                continue;
            Plan.EntryChanges.push_back({e.Item, e.At, value, e.Open});
        }
    }
}

} // namespace

// An unnamed kind value gives an empty name.
std::u16string PriceSourceName(TPriceSourceKind Kind)
{
    switch (Kind) {
    case psCsv: return u"CSV-Tabelle";
    case psXlsx: return u"Excel-Arbeitsmappe";
    case psGaeb: return u"GAEB-Datei";
    case psPdfForm: return u"PDF-Preisformular";
    }
    return {};
}

bool TakeEntryRow(TPriceTable& Table, const TEntryRowCells& Row)
{
    // A row with neither an Angabe-Nr nor an Angabe is a price row. A value without a number is
    // taken as a faulty entry row, so it is not read as a price.
    if (Row.Nr.empty()) {
        if (Row.Value.empty())
            return false;
        Table.Faults.push_back({Row.Order, Row.ValueWhere,
            "Die Angabe steht in einer Zeile ohne Angabe-Nr; Bieterangaben gehören in ihre eigenen Zeilen unter der "
            "Position, wie die Preisvorlage sie enthält."});
        return true;
    }
    // An entry's number as a cell holds it: a whole number from 1 (a workbook may store it as 2.0).
    std::u16string t = Row.Nr;
    // A workbook's "2.0" or "2,0" becomes "2". Then 1 to 4 digits without a leading zero pass:
    // "0", "07" and "12345" fail.
    if (t.ends_with(u".0") || t.ends_with(u",0"))
        t.resize(t.size() - 2);
    if (t.size() > 4 || !AllDigits(t) || t.front() == u'0') {
        Table.Faults.push_back({Row.Order, Row.NrWhere,
            "Die Angabe-Nr " + QuotedCell(Row.Nr) + " ist keine ganze Zahl ab 1 (die Nummer der Bieterangabe im Text "
            "der Position, wie die Vorlage sie nennt)."});
        return true;
    }
    if (Row.HasPrice) {
        Table.Faults.push_back({Row.Order, Row.EPWhere,
            "In der Zeile einer Bieterangabe steht kein Preis; er gehört in die Zeile der Position."});
        return true;
    }
    TEntryOffer o;
    o.Order = Row.Order;
    o.OZ = Row.OZ;
    o.OZWhere = Row.OZWhere;
    // At most four digits, so the number stays at most 9999.
    for (char16_t c : t)
        o.Nr = o.Nr * 10 + (c - u'0');
    o.Value = Row.Value;
    o.Where = Row.ValueWhere;
    o.RowName = Row.RowName;
    Table.EntryValues.push_back(std::move(o));
    return true;
}

std::vector<TGaebItem*> PricePositions(const TGaebDoc& Doc)
{
    std::vector<TGaebItem*> out;
    CollectPositions(Doc.Items, out);
    return out;
}

TPriceSourceKind DetectPriceSource(std::string_view Head)
{
    if (Head.starts_with("%PDF-"))
        return psPdfForm;
    if (Head.starts_with("PK\x03\x04") || Head.starts_with("\xD0\xCF\x11\xE0"))
        return psXlsx;
    // The byte order mark and leading control or space bytes are dropped for the text markers; a
    // UTF-16 byte order mark is checked on the raw head.
    std::string_view t = Head;
    if (t.starts_with("\xEF\xBB\xBF"))
        t.remove_prefix(3);
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ')
        t.remove_prefix(1);
    if (t.starts_with("#begin[") || t.starts_with("<?xml") || t.starts_with("<GAEB") ||
        Head.starts_with("\xFF\xFE") || Head.starts_with("\xFE\xFF"))
        return psGaeb;
    // GAEB 90: fixed records, each starting with two digits of its record type.
    if (t.size() >= 2 && t[0] >= '0' && t[0] <= '9' && t[1] >= '0' && t[1] <= '9' && t.find(';') == std::string_view::npos &&
        t.find('\t') == std::string_view::npos && t.find(',') == std::string_view::npos)
        return psGaeb;
    return psCsv;
}

TPriceTable ReadPriceSource(const TGaebDoc& Tender, const std::string& FileName)
{
    // Only kHeadSize bytes are read to detect the kind. The GAEB reader opens the file by name
    // itself; the others get all its bytes.
    const TBytes head = ReadFileHead(FileName, kHeadSize);
    switch (DetectPriceSource(head)) {
    case psPdfForm: return ReadPdfFormPrices(Tender, ReadWholeFile(FileName));
    case psXlsx: return ReadXlsxPrices(ReadWholeFile(FileName));
    case psGaeb: return ReadGaebPrices(Tender, FileName);
    case psCsv: break;
    }
    return ReadCsvPrices(ReadWholeFile(FileName));
}

TPricePlan PlanPrices(TGaebDoc& Doc, const TPriceTable& Table)
{
    // The reader's own faults come first, so one message lists them together with the plan's.
    std::vector<TPriceFault> faults = Table.Faults;
    TPricePlan plan;
    plan.Notes = Table.Notes;
    const std::vector<TGaebItem*> positions = PricePositions(Doc);
    std::map<std::u16string, std::vector<TGaebItem*>> byOZ;
    // Positions sharing a trimmed OZ are all listed; one price goes to each of them.
    for (TGaebItem* p : positions)
        byOZ[Trim(p->OZ)].push_back(p);
    std::map<std::u16string, bool> rangeOZs;
    CollectRangeOZs(Doc.Items, rangeOZs);

    std::map<std::u16string, const TPriceEntry*> seen;
    for (const TPriceEntry& e : Table.Entries) {
        const std::u16string oz = Trim(e.OZ);
        if (oz.empty()) {
            // A row without OZ and without price, such as a text line, is passed over silently.
            if (e.HasPrice())
                faults.push_back({e.Order, e.OZWhere, "Die OZ fehlt."});
            continue;
        }
        auto found = byOZ.find(oz);
        if (found == byOZ.end()) {
            // A range's row of a template carries no price.
            if (rangeOZs.contains(oz) && !e.HasPrice())
                continue;
            faults.push_back({e.Order, e.OZWhere,
                rangeOZs.contains(oz) ? "Die OZ " + QuotedCell(oz) + " gehört zu einem Bereich; Preise haben nur Positionen."
                                      : UnknownOZ(Table, e, positions)});
            continue;
        }
        auto [it, fresh] = seen.emplace(oz, &e);
        if (!fresh) {
            faults.push_back({e.Order, e.OZWhere, "Die OZ " + QuotedCell(oz) + " steht schon in " + it->second->RowName + "."});
            continue;
        }
        // A missing EP column is reported only once the OZ is known and the row is no repeat.
        if (!e.EPMissing.empty()) {
            faults.push_back({e.Order, e.EPWhere, e.EPMissing});
            continue;
        }
        if (!e.HasPrice()) {
            // Without a price the position is cleared only where blanks clear, as in CSV; other
            // sources leave it.
            if (Table.BlankClears)
                plan.Changes.push_back({found->second, std::nullopt, -1});
            continue;
        }
        double value = 0;
        std::string why;
        const bool ok = e.EPNumber ? CheckStoredPrice(*e.EPNumber, value, why)
                                   : ParseStrictNumber(e.EPText, unPrice, value, why);
        if (!ok) {
            faults.push_back({e.Order, e.EPWhere, why});
            continue;
        }
        bool fits = true;
        for (const TGaebItem* item : found->second)
            fits = fits && !(item->HasMenge && std::abs(value * item->Menge) >= kMaxTotal);
        if (!fits) {
            const std::u16string shown = e.EPNumber ? FormatShort(value, 3) : e.EPText;
            faults.push_back({e.Order, e.EPWhere,
                "Der Preis " + QuotedCell(shown) + " mal der Menge ergibt einen Gesamtbetrag, den GAEB nicht fassen kann "
                "(höchstens 11 Stellen vor dem Komma)."});
            continue;
        }
        int review = -1;
        if (e.Review) {
            // review indexes plan.Reviews, and -1 means the change needs none.
            review = static_cast<int>(plan.Reviews.size());
            plan.Reviews.push_back({oz, e.ReviewOld, e.ReviewNew, value, false});
        }
        plan.Changes.push_back({found->second, value, review});
    }
    // Entry offers are checked after the prices, so faults from both gather in one message.
    PlanEntries(Doc, Table, plan, faults);
    // Every entry is checked first, so that a faulty source changes nothing.
    if (!faults.empty())
        throw EGaebError("Die Preisdatei enthält Fehler:" + FormatFaults(std::move(faults)));
    return plan;
}

TPriceResult ApplyPricePlan(TGaebDoc& Doc, const TPricePlan& Plan, const std::vector<bool>& TakeReview)
{
    TPriceResult result;
    result.Reviews = Plan.Reviews;
    result.Notes = Plan.Notes;
    for (std::size_t i = 0; i < result.Reviews.size(); ++i)
        result.Reviews[i].Taken = i < TakeReview.size() && TakeReview[i];
    for (const TPricePlan::TChange& c : Plan.Changes) {
        if (c.Review >= 0 && !result.Reviews[static_cast<std::size_t>(c.Review)].Taken)
            continue;
        for (TGaebItem* item : c.Items) {
            if (c.EP) {
                if (!item->HasEP)
                    ++result.Set;
                else if (item->EP != *c.EP)
                    ++result.Changed;
                item->SetEP(*c.EP);
            } else if (item->HasEP) {
                ++result.Cleared;
                item->ClearEP(); // a total price the file gave without a unit price stays
            }
        }
    }
    for (const TPricePlan::TEntryChange& c : Plan.EntryChanges) {
        c.Item->SetComplementValue(c.At, c.Value);
        // Each entry change counts as cleared, set or changed, by its new value and whether the
        // entry was open.
        if (c.Value.empty())
            ++result.EntriesCleared;
        else if (c.WasOpen)
            ++result.EntriesSet;
        else
            ++result.EntriesChanged;
    }
    // Unpriced positions and open entries are counted from the document after all changes.
    for (const TGaebItem* p : PricePositions(Doc))
        if (!p->HasEP)
            result.Unpriced.push_back(p);
    const std::vector<TBidderEntry> entries = CollectBidderEntries(Doc);
    result.HasEntries = !entries.empty();
    for (const TBidderEntry& e : entries)
        result.EntriesOpen += e.Open ? 1 : 0;
    return result;
}

TPriceResult ApplyPriceTable(TGaebDoc& Doc, const TPriceTable& Table, bool TakeReviews)
{
    const TPricePlan plan = PlanPrices(Doc, Table);
    return ApplyPricePlan(Doc, plan, std::vector<bool>(plan.Reviews.size(), TakeReviews));
}

std::string PriceResultText(const TPriceResult& R)
{
    auto count = [](long long N) { return U16ToUtf8(CountText(N)); };
    std::string text = count(R.Set) + (R.Set == 1 ? " Einheitspreis neu gesetzt, " : " Einheitspreise neu gesetzt, ") +
                       count(R.Changed) + " geändert, " + count(R.Cleared) + " gelöscht.";
    std::size_t taken = 0;
    for (const TPriceReview& r : R.Reviews)
        taken += r.Taken ? 1 : 0;
    if (!R.Reviews.empty()) {
        text += "\n" + count(static_cast<long long>(R.Reviews.size())) +
                (R.Reviews.size() == 1 ? " Preis" : " Preise") + " \"geändert, bitte prüfen\" (" + count(static_cast<long long>(taken)) +
                " übernommen):";
        for (const TPriceReview& r : R.Reviews)
            text += "\n  " + U16ToUtf8(r.OZ) + " " + U16ToUtf8(FormatGrouped(r.EP, PriceDecimals(r.EP))) +
                    (r.Taken ? " übernommen" : " nicht übernommen") + ": vorher " + QuotedCell(r.Old) + ", jetzt " +
                    QuotedCell(r.New);
    }
    for (const std::u16string& n : R.Notes)
        text += "\n" + U16ToUtf8(n);
    if (!R.Unpriced.empty())
        text += "\n" + count(static_cast<long long>(R.Unpriced.size())) +
                (R.Unpriced.size() == 1 ? " Position hat" : " Positionen haben") + " noch keinen Einheitspreis.";
    if (R.HasEntries) {
        // The line on entries filled appears only if something changed. The open count appears by
        // itself.
        const int filled = R.EntriesSet + R.EntriesChanged + R.EntriesCleared;
        if (filled > 0)
            text += "\nBieterangaben im Text: " + count(R.EntriesSet) + " eingetragen, " + count(R.EntriesChanged) +
                    " geändert, " + count(R.EntriesCleared) + " gelöscht.";
        if (R.EntriesOpen > 0)
            text += "\n" + count(static_cast<long long>(R.EntriesOpen)) +
                    (R.EntriesOpen == 1 ? " Bieterangabe im Text ist" : " Bieterangaben im Text sind") + " noch offen.";
    }
    return text;
}
