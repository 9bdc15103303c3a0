#include "write/PriceCsv.h"

#include "model/BidderEntries.h"
#include "model/FileSystem.h"
#include "model/NumberFormat.h"
#include "model/UserNumber.h"
#include "prices/PriceReaders.h"
#include "prices/PriceSource.h"
#include "read/GaebCodepage.h"
#include "write/GaebEncode.h"

#include <map>
#include <vector>

namespace {

bool IsFormulaStart(char16_t C)
{
    return C == u'=' || C == u'+' || C == u'-' || C == u'@';
}

// A spreadsheet runs a cell as a formula when it starts with one of the
// formula characters, also behind blanks, or with TAB or CR.
bool LooksLikeFormula(std::u16string_view S)
{
    if (S.empty())
        return false;
    if (S.front() == u'\t' || S.front() == u'\r')
        return true;
    std::size_t i = 0;
    while (i < S.size() && (S[i] == u' ' || S[i] == u'\u00A0' || S[i] == u'\n'))
        ++i;
    return i < S.size() && IsFormulaStart(S[i]);
}

bool NeedsProtection(std::u16string_view S)
{
    // Texts that already start with "'" get one more, so the reader can tell
    // them from protected ones.
    std::size_t quotes = 0;
    while (quotes < S.size() && S[quotes] == u'\'')
        ++quotes;
    return LooksLikeFormula(S.substr(quotes));
}

std::string CsvField(std::u16string_view Value)
{
    std::u16string v = ProtectCellText(Value);
    // A quoted field ends on its own line: a line break inside a text becomes a blank.
    for (char16_t& c : v)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    std::string s = U16ToUtf8(v);
    if (s.find_first_of(";\"") == std::string::npos && (s.empty() || (s.front() != ' ' && s.back() != ' ')))
        return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The positions and remarks, in LV order: a remark gets rows for the entries its text asks for.
void CollectRows(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<TGaebItem*>& Out)
{
    for (const auto& item : Items) {
        if (item->Kind != gkBereich)
            Out.push_back(item.get());
        CollectRows(item->Children, Out);
    }
}

std::string EntryRow(const TBidderEntry& E)
{
    return CsvField(E.Key) + ";" + CsvField(EntryRowText(E)) + ";;;;" + std::to_string(E.Nr) + ";" + CsvField(E.Value) +
           "\r\n";
}

} // namespace

bool ParseCsvPrice(std::u16string_view Text, double& Value, std::string& Why)
{
    Value = 0;
    return ParseStrictNumber(Text, unPrice, Value, Why);
}

std::u16string ProtectCellText(std::u16string_view Text)
{
    return NeedsProtection(Text) ? u'\'' + std::u16string(Text) : std::u16string(Text);
}

std::u16string ProtectedCellText(std::u16string_view Cell)
{
    if (!Cell.empty() && Cell.front() == u'\'' && NeedsProtection(Cell.substr(1)))
        return std::u16string(Cell.substr(1));
    return std::u16string(Cell);
}

void ApplyPriceCsv(TGaebDoc& Doc, const std::string& CsvText)
{
    ApplyPriceTable(Doc, ReadCsvPrices(CsvText), false);
}

std::string NamePriceFile(std::string Message, const std::string& FileName)
{
    const std::string intro = "Die Preisdatei ";
    if (Message.starts_with(intro))
        Message.insert(intro.size(), "\"" + FileName + "\" ");
    return Message;
}

std::string PriceCsvTemplate(const TGaebDoc& Doc)
{
    std::vector<TGaebItem*> rows;
    CollectRows(Doc.Items, rows);
    // The columns of the bidder's entries only where the LV asks for any, so
    // that a template of an LV without them keeps its five columns.
    std::map<const TGaebItem*, std::vector<TBidderEntry>> entries;
    for (TBidderEntry& e : CollectBidderEntries(Doc))
        entries[e.Item].push_back(std::move(e));
    const bool withEntries = !entries.empty();
    std::string out = "\xEF\xBB\xBFOZ;Kurztext;Menge;ME;EP";
    if (withEntries)
        out += ";" + U16ToUtf8(EntryNrColumn) + ";" + U16ToUtf8(EntryColumn);
    out += "\r\n";
    for (const TGaebItem* p : rows) {
        auto found = entries.find(p);
        if (p->Kind == gkHinweis) {
            if (found != entries.end())
                for (const TBidderEntry& e : found->second)
                    out += EntryRow(e);
            continue;
        }
        out += CsvField(p->OZ);
        out += ';';
        out += CsvField(p->Kurztext);
        out += ';';
        if (p->HasMenge)
            out += CsvField(FormatGrouped(p->Menge, 3));
        out += ';';
        out += CsvField(p->ME);
        out += ';';
        if (p->HasEP)
            out += CsvField(FormatGrouped(p->EP, PriceDecimals(p->EP)));
        if (withEntries)
            out += ";;";
        out += "\r\n";
        if (found != entries.end())
            for (const TBidderEntry& e : found->second)
                out += EntryRow(e);
    }
    return out;
}

void WritePriceCsvTemplate(const TGaebDoc& Doc, const std::string& FileName)
{
    WriteFileAtomic(FileName, PriceCsvTemplate(Doc));
}
