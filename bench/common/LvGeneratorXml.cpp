/*
 * Writes a synthetic GAEB DA XML tender straight into a string, without the TLvSink driver.
 * GenerateGaebXml writes a fixed header and then nests BoQCtgy ranges four levels deep through
 * Category, whose Body lambdas write the next level. It fills each title with items and occasional
 * remarks until the output reaches TargetBytes. TRandom is a seeded xorshift generator, and every
 * draw, including those in Sentence, Paragraph and Description, comes from that one instance, so a
 * seed and the order of the calls fix the text. TXmlOut appends indented lines ending in CR LF to
 * a string owned by the caller.
 */
#include "common/LvGeneratorXml.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

// xorshift64*: fast, and the same output on every platform.
class TRandom {
public:
    explicit TRandom(unsigned Seed) : FState(0x9E3779B97F4A7C15ull ^ Seed) {}
    // Three shift-and-xor steps update the state, and a multiplication scrambles the returned
    // value.
    std::uint64_t Next()
    {
        FState ^= FState >> 12;
        FState ^= FState << 25;
        FState ^= FState >> 27;
        return FState * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [Lo, Hi].
    int Between(int Lo, int Hi) { return Lo + static_cast<int>(Next() % static_cast<std::uint64_t>(Hi - Lo + 1)); }
    // True for Percent of the values 1 to 100. Chance(0) is never true and Chance(100) is always
    // true.
    bool Chance(int Percent) { return Between(1, 100) <= Percent; }

private:
    std::uint64_t FState;
};

// Indexed with Between(0, 47), so every word can be chosen.
constexpr std::array<std::string_view, 48> Words = {
    "Beton", "liefern", "einbauen", "verdichten", "Schalung", "Bewehrung", "Oberfläche", "gemäß", "DIN", "18331",
    "inklusive", "Nebenarbeiten", "Abdichtung", "Fugenband", "Dämmung", "Wärmeleitgruppe", "Mauerwerk", "Kalksandstein",
    "Mörtelgruppe", "Höhe", "über", "Gelände", "Stahlträger", "feuerverzinkt", "Anschlüsse", "herstellen", "Baustelle",
    "räumen", "Entsorgung", "Nachweis", "Güteklasse", "Außenwand", "Innenwand", "Decke", "Stütze", "Fundament",
    "Bodenplatte", "Gefälle", "Entwässerung", "Rinne", "Abrechnung", "nach", "Aufmaß", "in", "der", "und", "mit", "für",
};
constexpr std::array<std::string_view, 8> Units = {"m2", "m3", "m", "St", "kg", "t", "psch", "h"};

class TXmlOut {
public:
    // Keeps a reference, so the string must outlive this writer.
    explicit TXmlOut(std::string& Out) : FOut(Out) {}
    void Line(int Depth, std::string_view Text)
    {
        FOut.append(static_cast<std::size_t>(Depth), ' ');
        FOut += Text;
        FOut += "\r\n";
    }
    // Value is written unescaped, so callers must pass text that is already valid markup.
    void Element(int Depth, std::string_view Name, std::string_view Value)
    {
        FOut.append(static_cast<std::size_t>(Depth), ' ');
        FOut += '<';
        FOut += Name;
        FOut += '>';
        FOut += Value;
        FOut += "</";
        FOut += Name;
        FOut += ">\r\n";
    }

private:
    std::string& FOut;
};

// Draws the word count first, then each word, then the 10% chance of the suffix. The suffix is
// already written as an entity, so it stays valid XML.
std::string Sentence(TRandom& R, int MinWords, int MaxWords)
{
    std::string s;
    int n = R.Between(MinWords, MaxWords);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            s += ' ';
        std::string_view w = Words[static_cast<std::size_t>(R.Between(0, Words.size() - 1))];
        s += w;
    }
    if (R.Chance(10))
        s += " &amp; Zubehör";
    s += '.';
    return s;
}

// Zero-pads to Width and keeps longer numbers whole. Padded(7, 4) gives "0007" and Padded(12345,
// 4) gives "12345".
std::string Padded(int Value, int Width)
{
    std::string s = std::to_string(Value);
    if (static_cast<int>(s.size()) < Width)
        s.insert(0, static_cast<std::size_t>(Width) - s.size(), '0');
    return s;
}

const char* const ParaStyle = "<p style=\"text-align:left;margin-top:0pt;margin-bottom:0pt;\">";
const char* const SpanStyle = "<span style=\"font-family:Arial;font-size:10pt;\">";

void Paragraph(TXmlOut& X, int Depth, TRandom& R)
{
    X.Line(Depth, ParaStyle);
    // In 25% of cases there are three spans, and only the middle one is bold. Otherwise there is
    // one plain span.
    int spans = R.Chance(25) ? 3 : 1;
    for (int i = 0; i < spans; ++i) {
        std::string text = Sentence(R, 3, 14);
        if (spans == 3 && i == 1)
            X.Line(Depth + 1, "<span style=\"font-family:Arial;font-size:10pt;font-weight:bold;\">" + text + "</span>");
        else
            X.Line(Depth + 1, SpanStyle + text + "</span>");
    }
    X.Line(Depth, "</p>");
}

void Table(TXmlOut& X, int Depth, TRandom& R)
{
    X.Line(Depth, "<table>");
    // Always 4 rows of 3 cells, each cell holding 1 to 3 words.
    for (int row = 0; row < 4; ++row) {
        X.Line(Depth + 1, "<tr>");
        for (int col = 0; col < 3; ++col)
            X.Line(Depth + 2, "<td><span>" + Sentence(R, 1, 3) + "</span></td>");
        X.Line(Depth + 1, "</tr>");
    }
    X.Line(Depth, "</table>");
}

void Description(TXmlOut& X, int Depth, TRandom& R, bool Remark)
{
    X.Line(Depth, "<Description>");
    X.Line(Depth + 1, "<CompleteText>");
    X.Line(Depth + 2, "<DetailTxt>");
    X.Line(Depth + 3, "<Text>");
    // A remark gets 2 to 6 paragraphs and an item gets 1 to 3.
    int paras = R.Between(Remark ? 2 : 1, Remark ? 6 : 3);
    for (int i = 0; i < paras; ++i)
        Paragraph(X, Depth + 4, R);
    // In 4% of cases a table follows the paragraphs.
    if (R.Chance(4))
        Table(X, Depth + 4, R);
    X.Line(Depth + 3, "</Text>");
    X.Line(Depth + 2, "</DetailTxt>");
    X.Line(Depth + 2, "<OutlineText>");
    X.Line(Depth + 3, "<OutlTxt>");
    X.Line(Depth + 4, "<TextOutlTxt>");
    X.Line(Depth + 5, ParaStyle);
    X.Line(Depth + 6, "<span>" + Sentence(R, 3, 8) + "</span>");
    X.Line(Depth + 5, "</p>");
    X.Line(Depth + 4, "</TextOutlTxt>");
    X.Line(Depth + 3, "</OutlTxt>");
    X.Line(Depth + 2, "</OutlineText>");
    X.Line(Depth + 1, "</CompleteText>");
    X.Line(Depth, "</Description>");
}

void Item(TXmlOut& X, int Depth, TRandom& R, const std::string& Id, int RNoPart, int& AltGroup)
{
    // The order of the draws is fixed: index, alternative, provisional flag, quantity, unit, then
    // the description text.
    bool indexed = R.Chance(2);
    X.Line(Depth, "<Item ID=\"I" + Id + "\" RNoPart=\"" + Padded(RNoPart, 4) + "\"" +
                      (indexed ? " RNoIndex=\"A\"" : "") + ">");
    if (R.Chance(3)) {
        ++AltGroup;
        X.Element(Depth + 1, "ALNGroupNo", std::to_string(AltGroup));
        // Each alternative opens a new group number, and its serial is drawn as 0 or 1.
        X.Element(Depth + 1, "ALNSerNo", R.Chance(50) ? "0" : "1");
    }
    if (R.Chance(5))
        X.Element(Depth + 1, "Provis", R.Chance(50) ? "WithTotal" : "WithoutTotal");
    // The whole part is 1 to 99999 and the fraction is three zero-padded digits, as in "42.007".
    X.Element(Depth + 1, "Qty", std::to_string(R.Between(1, 99999)) + "." + Padded(R.Between(0, 999), 3));
    X.Element(Depth + 1, "QU", Units[static_cast<std::size_t>(R.Between(0, Units.size() - 1))]);
    Description(X, Depth + 1, R, false);
    X.Line(Depth, "</Item>");
}

void Header(TXmlOut& X)
{
    X.Line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    X.Line(0, "<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3\">");
    X.Line(1, "<GAEBInfo>");
    X.Element(2, "Version", "3.3");
    X.Element(2, "VersDate", "2021-05");
    X.Element(2, "Date", "2026-11-20");
    X.Element(2, "ProgSystem", "Brisolt LV-Generator");
    X.Line(1, "</GAEBInfo>");
    X.Line(1, "<PrjInfo>");
    X.Element(2, "NamePrj", "BENCH-1");
    X.Element(2, "LblPrj", "Synthetisches Leistungsverzeichnis");
    X.Element(2, "Cur", "EUR");
    X.Line(1, "</PrjInfo>");
    X.Line(1, "<Award>");
    X.Element(2, "DP", "83");
    X.Line(2, "<OWN>");
    X.Line(3, "<Address>");
    X.Element(4, "Name1", "Stadt Musterhausen");
    X.Element(4, "Street", "Rathausplatz 1");
    X.Element(4, "PCode", "12345");
    X.Element(4, "City", "Musterhausen");
    X.Line(3, "</Address>");
    X.Element(3, "AwardNo", "2026-001");
    X.Line(2, "</OWN>");
    X.Line(2, "<AddText>");
    X.Line(3, "<DetailAddText>");
    X.Line(4, "<p><span>Allgemeine Vorbemerkungen zum Leistungsverzeichnis.</span></p>");
    X.Line(3, "</DetailAddText>");
    X.Line(2, "</AddText>");
    X.Line(2, "<BoQ ID=\"B1\">");
    X.Line(3, "<BoQInfo>");
    X.Element(4, "Name", "LV 1");
    X.Element(4, "LblBoQ", "Rohbau");
    X.Element(4, "Date", "2026-11-20");
    X.Element(4, "OutlCompl", "AllTxt");
    // Four range levels of length 2 and an item part of length 4, matching the Padded widths used
    // in GenerateGaebXml.
    for (const char* level : {"Los", "Gewerk", "Abschnitt", "Titel"})
        X.Line(4, std::string("<BoQBkdn><Type>BoQLevel</Type><LblBoQBkdn>") + level +
                      "</LblBoQBkdn><Length>2</Length><Num>Yes</Num></BoQBkdn>");
    X.Line(4, "<BoQBkdn><Type>Item</Type><Length>4</Length><Num>Yes</Num></BoQBkdn>");
    X.Line(3, "</BoQInfo>");
    X.Line(3, "<BoQBody>");
}

void Footer(TXmlOut& X)
{
    X.Line(3, "</BoQBody>");
    X.Line(2, "</BoQ>");
    X.Line(1, "</Award>");
    X.Line(0, "</GAEB>");
}

// A range (BoQCtgy) with its label; Body writes what its BoQBody holds.
template <typename TBody>
void Category(TXmlOut& X, int Depth, TRandom& R, const std::string& Id, int RNoPart, const std::string& Label,
              TBody&& Body)
{
    // The ID is "C" followed by the concatenated level numbers, and RNoPart is padded to two
    // digits.
    X.Line(Depth, "<BoQCtgy ID=\"C" + Id + "\" RNoPart=\"" + Padded(RNoPart, 2) + "\">");
    // The label is glued directly to a random sentence. Only lots pass a non-empty label.
    X.Line(Depth + 1, "<LblTx><p><span>" + Label + Sentence(R, 2, 4) + "</span></p></LblTx>");
    X.Line(Depth + 1, "<BoQBody>");
    // The closing tags below are written after Body returns, so every category is closed even when
    // the target stops the loops inside.
    Body(Depth + 2);
    X.Line(Depth + 1, "</BoQBody>");
    X.Line(Depth, "</BoQCtgy>");
}

} // namespace

std::string GenerateGaebXml(std::size_t TargetBytes, unsigned Seed)
{
    std::string out;
    // Reserves the target plus 64 KiB.
    out.reserve(TargetBytes + 65536);
    TXmlOut x(out);
    TRandom r(Seed);
    Header(x);
    int altGroup = 0;
    // Checked before each lot, trade, section, title and item. Output can overshoot by one item, a
    // remark and the closing lines. Unlike GenerateLv there is no lot limit, and a lot above 99
    // gets a three-digit part.
    auto more = [&] { return out.size() < TargetBytes; };
    // Lot, trade, section and title: the four range levels of a large tender.
    for (int lot = 1; more(); ++lot) {
        const std::string lotId = Padded(lot, 2);
        Category(x, 4, r, lotId, lot, "Los " + lotId + " ", [&](int Depth) {
            const int trades = r.Between(2, 4);
            for (int trade = 1; trade <= trades && more(); ++trade) {
                // IDs are built by concatenation. Lot 3 and trade 1 give "0301", and a title ID
                // has eight digits.
                const std::string tradeId = lotId + Padded(trade, 2);
                Category(x, Depth, r, tradeId, trade, "", [&](int Depth) {
                    const int sections = r.Between(2, 5);
                    for (int section = 1; section <= sections && more(); ++section) {
                        const std::string sectionId = tradeId + Padded(section, 2);
                        Category(x, Depth, r, sectionId, section, "", [&](int Depth) {
                            const int titles = r.Between(2, 4);
                            for (int title = 1; title <= titles && more(); ++title) {
                                const std::string titleId = sectionId + Padded(title, 2);
                                Category(x, Depth, r, titleId, title, "", [&](int Depth) {
                                    x.Line(Depth, "<Itemlist>");
                                    const int items = r.Between(5, 30);
                                    for (int item = 1; item <= items && more(); ++item) {
                                        // A remark comes before items 1, 13 and 25 of a title.
                                        if (item % 12 == 1) {
                                            x.Line(Depth + 1, "<Remark ID=\"R" + titleId + Padded(item, 4) + "\">");
                                            Description(x, Depth + 2, r, true);
                                            x.Line(Depth + 1, "</Remark>");
                                        }
                                        // The item ID adds the four-digit item number, so item 5
                                        // of title "03010201" gets ID "I030102010005". RNoPart 50
                                        // is written as "0050".
                                        Item(x, Depth + 1, r, titleId + Padded(item, 4), item * 10, altGroup);
                                    }
                                    x.Line(Depth, "</Itemlist>");
                                });
                            }
                        });
                    }
                });
            }
        });
    }
    // Closes the body, BoQ, award and root elements opened by Header.
    Footer(x);
    return out;
}
