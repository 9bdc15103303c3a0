/*
 * Reads a filled-in bid form against the tender. The tender gives an upper bound on the form's
 * field count: two per position and per range, one per bidder entry, plus spares.
 * ReadPdfFormFields gets that bound, and a larger form is refused. Fields named "Angabe_…" become
 * entry offers, mapped back to OZ and number through the names BidderEntryFieldName makes. Fields
 * EP_n are gathered by n, must number exactly 1 to the count of positions, and each tooltip must
 * equal that position's OZ. Any such mismatch throws EGaebError; an unknown entry field is only a
 * fault in the table.
 */
#include "prices/PriceReaders.h"

#include "model/BidderEntries.h"
#include "model/GaebError.h"
#include "prices/PdfFormFields.h"
#include "read/GaebCodepage.h"

#include <charconv>
#include <map>

namespace {

// The report makes per position a unit price and a total field, per range a
// sum and a summary field, and five more; a few spare for a viewer's own.
constexpr std::size_t kSpareFields = 16;
// Mismatched OZ named in the refusal.
constexpr std::size_t kListedMismatches = 5;

// Thrown as it stands, without Refuse's prefix, for a PDF that has no EP field at all.
const char* const kNotAForm =
    "Das PDF ist kein Preisformular dieses Programms (es hat keine Felder EP_1, EP_2 … für die Einheitspreise).";

[[noreturn]] void Refuse(const std::string& Why)
{
    throw EGaebError("Das PDF-Preisformular kann nicht gelesen werden: " + Why);
}

// Adds to the counters it is given, walking all children, so the caller starts both at zero.
void CountItems(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::size_t& Positions, std::size_t& Ranges)
{
    for (const auto& item : Items) {
        Positions += item->Kind == gkPosition ? 1 : 0;
        Ranges += item->Kind == gkBereich ? 1 : 0;
        CountItems(item->Children, Positions, Ranges);
    }
}

// n of "EP_n", 0 for any other name.
std::size_t EPNumber(const std::u16string& Name)
{
    // At most 12 characters leaves 9 digits after "EP_", which always fit the number. The whole
    // rest must be digits: "EP_12" gives 12, while "EP_1a", "EP_" and "EP_0" all give 0.
    if (!Name.starts_with(u"EP_") || Name.size() > 12)
        return 0;
    std::string digits = U16ToUtf8(Name.substr(3));
    std::size_t n = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return r.ec == std::errc() && r.ptr == digits.data() + digits.size() ? n : 0;
}

} // namespace

TPriceTable ReadPdfFormPrices(const TGaebDoc& Tender, std::string_view Bytes)
{
    const std::vector<TGaebItem*> positions = PricePositions(Tender);
    std::size_t nPos = 0, nRanges = 0;
    CountItems(Tender.Items, nPos, nRanges);
    // The entry fields of the form: named by OZ and number, each found again here.
    std::map<std::u16string, std::pair<std::u16string, int>> entryFields;
    for (const TBidderEntry& e : CollectBidderEntries(Tender))
        entryFields[BidderEntryFieldName(e.Key, e.Nr)] = {e.Key, e.Nr};
    // For example, 10 positions, 2 ranges and 3 entries give 20 + 4 + 3 + 16 = 43 fields at most.
    const std::size_t maxFields = 2 * nPos + 2 * nRanges + entryFields.size() + kSpareFields;

    struct TField {
        std::u16string Tooltip;
        TPdfFormField Value;
    };
    std::map<std::size_t, TField> fields;
    std::size_t count = 0;
    std::vector<TPdfFormField> all;
    try {
        all = ReadPdfFormFields(Bytes, maxFields, count);
    } catch (const EPdfUnreadable& e) {
        Refuse(std::string("das PDF ist beschädigt oder verschlüsselt (") + e.what() + ").");
    }
    if (count > maxFields)
        Refuse("es hat " + std::to_string(count) + " Felder, ein Formular dieses LV höchstens " +
               std::to_string(maxFields) + ". Es gehört nicht zu diesem LV.");
    TPriceTable table;
    table.Kind = psPdfForm;
    table.BlankClears = false;
    for (const TPdfFormField& f : all) {
        const std::u16string name = Utf8ToU16(f.Name);
        if (name.starts_with(u"Angabe_")) {
            TEntryOffer o;
            // Entry offers are ordered after every EP field, whose Order is n at most nPos, so
            // their faults are listed last.
            o.Order = static_cast<int>(nPos + 1 + table.EntryValues.size());
            o.Where = "Feld " + f.Name;
            o.RowName = o.Where;
            o.OZWhere = o.Where;
            auto found = entryFields.find(name);
            if (found == entryFields.end()) {
                table.Faults.push_back({o.Order, o.Where, "Diese Bieterangabe gibt es im LV nicht (Formular einer anderen Fassung?)."});
                continue;
            }
            o.OZ = found->second.first;
            o.Nr = found->second.second;
            if (f.IsNumber) {
                char buf[64];
                // A stored number becomes its shortest form with a decimal point, 2.5 as "2.5".
                auto r = std::to_chars(buf, buf + sizeof buf, f.Number);
                o.Value = Utf8ToU16(std::string(buf, r.ptr));
            } else {
                o.Value = Trim(Utf8ToU16(f.Text));
            }
            table.EntryValues.push_back(std::move(o));
            continue;
        }
        const std::size_t n = EPNumber(name);
        if (n == 0)
            continue;
        if (fields.contains(n))
            Refuse("das Feld EP_" + std::to_string(n) + " kommt mehrmals vor.");
        fields[n] = {Utf8ToU16(f.Tooltip), f};
    }
    if (fields.empty())
        throw EGaebError(kNotAForm);
    // The keys are sorted and at least 1. So exactly nPos keys with nPos as the largest means they
    // are 1 to nPos, and positions[n - 1] below is in range.
    if (fields.size() != nPos || fields.rbegin()->first != nPos)
        Refuse("es hat " + std::to_string(fields.size()) + " Preisfelder, das LV " + std::to_string(nPos) +
               " Positionen. Es gehört nicht zu diesem LV (oder zu einer anderen Fassung).");

    std::string mismatches;
    std::size_t mismatched = 0;
    // Every mismatch is counted, but only the first kListedMismatches are spelled out.
    for (const auto& [n, f] : fields) {
        const std::u16string oz = Trim(positions[n - 1]->OZ);
        if (Trim(f.Tooltip) == oz)
            continue;
        if (++mismatched <= kListedMismatches)
            mismatches += "\nFeld EP_" + std::to_string(n) + ": im Formular OZ " + QuotedCell(Trim(f.Tooltip)) +
                          ", im LV OZ " + QuotedCell(oz);
    }
    if (mismatched > 0)
        Refuse("die OZ der Preisfelder passen nicht zu diesem LV (" + std::to_string(mismatched) + " von " +
               std::to_string(nPos) + "):" + mismatches);

    for (const auto& [n, f] : fields) {
        TPriceEntry e;
        e.Order = static_cast<int>(n);
        e.OZ = Trim(f.Tooltip);
        e.OZWhere = "Feld EP_" + std::to_string(n) + " (OZ " + U16ToUtf8(e.OZ) + ")";
        e.RowName = "Feld EP_" + std::to_string(n);
        e.EPWhere = e.OZWhere;
        // A number the form stores is kept as one; text goes to the strict parser in PlanPrices.
        if (f.Value.IsNumber)
            e.EPNumber = f.Value.Number;
        else
            e.EPText = Trim(Utf8ToU16(f.Value.Text));
        table.Entries.push_back(std::move(e));
    }
    return table;
}
