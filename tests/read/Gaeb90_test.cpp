/*
 * Tests the GAEB 90 reader. Records of 80 columns built by Rec and At are read into the document
 * tree with its texts, quantities and prices. Broken or hostile input gives German load warnings
 * instead of an exception, while bytes with no usable record are refused. Further tests cover
 * choosing the code page by content, joining wrapped text lines into paragraphs, line-end variants
 * and loading by content through LoadGaebFile. When the shared corpus is present, GAEB 90 files
 * are compared item by item with twins of the same LV in other formats, and each corpus file must
 * give one position per 21 record.
 */
#include "read/Gaeb90.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One record: the body from column 1, blanks to column 74, the running number.
std::string Rec(std::string Body, int No = 1)
{
    // resize pads or cuts the body to exactly 74 columns. With the six-digit number and CRLF, each
    // record is 82 bytes, 80 of them before the line end: Rec("99") is "99", 72 blanks, "000001",
    // CRLF.
    Body.resize(74, ' ');
    std::string no = std::to_string(No);
    return Body + std::string(6 - no.size(), '0') + no + "\r\n";
}

// Columns of a record body placed by their 1-based start column.
std::string At(std::initializer_list<std::pair<std::size_t, std::string>> Fields)
{
    std::string body;
    for (const auto& [col, text] : Fields) {
        // The body grows with blanks first, so fields may come in any order and gaps stay blank.
        // At({{1, "99"}, {70, "00002"}}) fills columns 70 to 74, the last five before the running
        // number.
        if (body.size() < col - 1 + text.size())
            body.resize(col - 1 + text.size(), ' ');
        body.replace(col - 1, text.size(), text);
    }
    return body;
}

// This header is shared by most tests. RecordsGiveTheTree shows the reader taking phase 83 and OZ
// lengths {2, 2, 4} from it.
const std::string Head = Rec(At({{1, "00"}, {11, "83L"}, {63, "1122PPPPI90"}}));

std::string Langtext(const TGaebItem& Item)
{
    return S8(ParasToPlain(Item.Langtext));
}

std::vector<std::string> ParaTexts(const TRichText& Paras)
{
    std::vector<std::string> out;
    for (const TRichPara& p : Paras)
        out.push_back(S8(p.PlainText()));
    return out;
}

std::string Warnings(const TGaebDoc& Doc)
{
    // Every warning ends in \n, so "" means none and EXPECT_EQ compares the whole list.
    std::string out;
    for (const std::u16string& w : Doc.LoadWarnings)
        out += S8(w) + "\n";
    return out;
}

TEST(Gaeb90, RecordsGiveTheTree)
{
    // The 12 lines of a range and the 25 lines of a position join with a blank. Text of a 26
    // record starts after three blanks, so "26     - Tiefe" keeps two leading blanks, and a bare
    // "26" becomes an empty paragraph. The count 2 at column 70 of the end record matches the two
    // positions read, so no warning appears.
    const std::string file =
        Head + Rec(At({{1, "01Rohbau Kita"}, {43, "15.03.24"}})) + Rec("02Neubau Kita Sonnenhof") +
        Rec("03Stadt Musterstadt") + Rec("08EUR   Euro") + Rec("20") + Rec("26   Allgemeine Vorbemerkung") +
        Rec("11 1       N    Los") + Rec("12Rohbau") + Rec("11 1 2     N") + Rec("12Erdarbeiten und") +
        Rec("12Entw\x84sserung") + Rec("21 1 2  10ANNN         00000012500m\xFD") +
        Rec("25Aushub Baugrube,") + Rec("25Boden abfahren") + Rec("26   Boden der Bodenklassen 3 bis 5 l\x94sen, laden und zur") +
        Rec("26   Kippe des Auftragnehmers abfahren, einschl. Neben-") + Rec("26   leistungen.") + Rec("26") +
        Rec("26     - Tiefe bis 2 m") + Rec("21 1 2  20 NNN       X            m\xFC") + Rec("25Verf\x81llen") +
        Rec("31 1 2") + Rec("31 1") + Rec(At({{1, "99"}, {70, "00002"}}));
    const auto doc = ReadGaeb90(file);
    EXPECT_EQ(Warnings(*doc), "");
    EXPECT_EQ(doc->FileFormat, gfGaeb90);
    EXPECT_EQ(S8(doc->SourceFormat), "GAEB 90");
    EXPECT_EQ(S8(doc->DP), "83");
    EXPECT_EQ(doc->Lens, (std::vector<int>{2, 2, 4}));
    EXPECT_EQ(S8(doc->LVBez), "Rohbau Kita");
    // The two-digit year 24 is read as 2024.
    EXPECT_EQ(S8(doc->LVDatum), "15.03.2024");
    EXPECT_EQ(S8(doc->PrjName), "Neubau Kita Sonnenhof");
    ASSERT_EQ(doc->AGAdresse.size(), 1u);
    EXPECT_EQ(S8(doc->AGAdresse[0]), "Stadt Musterstadt");
    EXPECT_EQ(S8(doc->Waehrung), "EUR");

    // Record 20 opens a remark at the top level, ahead of the lot. The remark's 26 line becomes
    // its long text while its short text stays empty.
    ASSERT_EQ(doc->Items.size(), 2u);
    const TGaebItem& remark = *doc->Items[0];
    EXPECT_EQ(remark.Kind, gkHinweis);
    EXPECT_EQ(S8(remark.Kurztext), "");
    EXPECT_EQ(Langtext(remark), "Allgemeine Vorbemerkung");
    const TGaebItem& lot = *doc->Items[1];
    EXPECT_EQ(S8(lot.OZ), "01");
    EXPECT_EQ(S8(lot.Kurztext), "Rohbau");
    ASSERT_EQ(lot.Children.size(), 1u);
    const TGaebItem& title = *lot.Children[0];
    EXPECT_EQ(S8(title.OZ), "01.02");
    EXPECT_EQ(S8(title.Kurztext), "Erdarbeiten und Entwässerung");
    ASSERT_EQ(title.Children.size(), 2u);
    const TGaebItem& dig = *title.Children[0];
    EXPECT_EQ(dig.Parent, &title);
    // The OZ parts 1, 2 and 10 are padded to the lengths 2, 2 and 4, and the letter A after them
    // is kept.
    EXPECT_EQ(S8(dig.OZ), "01.02.0010A");
    EXPECT_EQ(S8(dig.Kurztext), "Aushub Baugrube, Boden abfahren");
    EXPECT_TRUE(dig.HasMenge);
    // The quantity digits 00000012500 carry three decimals: 12.5.
    EXPECT_EQ(dig.Menge, 12.5);
    EXPECT_EQ(S8(dig.ME), "m²");
    EXPECT_FALSE(dig.HasEP);
    EXPECT_EQ(ParaTexts(dig.Langtext),
        (std::vector<std::string>{
            "Boden der Bodenklassen 3 bis 5 lösen, laden und zur Kippe des Auftragnehmers abfahren, einschl. "
            "Neben- leistungen.", "",
            "  - Tiefe bis 2 m"}));
    const TGaebItem& fill = *title.Children[1];
    EXPECT_EQ(S8(fill.OZ), "01.02.0020");
    // A blank quantity field leaves HasMenge false.
    EXPECT_FALSE(fill.HasMenge);
    EXPECT_EQ(S8(fill.ME), "m³");
    EXPECT_EQ(S8(fill.Kurztext), "Verfüllen");
    EXPECT_TRUE(fill.Langtext.empty());
}

TEST(Gaeb90, PricesOfAPricedPhase)
{
    // The quantity 00000950000 is 950.000 and the EP 0000001234 is 12.34, with two decimals. The
    // GP 000001172300 is 11723.00 = 950 × 12.34. The second position's 23 record has no GP, so
    // PosTotal computes 3.000 × 0.99 = 2.97.
    const std::string file =
        Rec(At({{1, "00"}, {11, "86L"}, {63, "1122PPP0090"}})) + Rec("1101       N") + Rec("110101     N") +
        Rec("210101001  NNN         00000950000m3") + Rec("230101001   0000001234  000001172300") +
        Rec("25Aushub") + Rec("210101002  NNN         00000003000St") + Rec("230101002   0000000099") +
        Rec("310101") + Rec("3101") + Rec("99");
    const auto doc = ReadGaeb90(file);
    EXPECT_EQ(Warnings(*doc), "");
    ASSERT_EQ(doc->Items.size(), 1u);
    ASSERT_EQ(doc->Items[0]->Children.size(), 1u);
    const TGaebItem& range = *doc->Items[0]->Children[0];
    ASSERT_EQ(range.Children.size(), 2u);
    const TGaebItem& a = *range.Children[0];
    EXPECT_EQ(S8(a.OZ), "01.01.001");
    EXPECT_TRUE(a.HasEP && a.HasGP);
    EXPECT_EQ(a.EP, 12.34);
    EXPECT_EQ(a.GP, 11723.0);
    const TGaebItem& b = *range.Children[1];
    EXPECT_EQ(b.EP, 0.99);
    EXPECT_FALSE(b.HasGP);
    double total = 0;
    ASSERT_TRUE(b.PosTotal(total));
    EXPECT_DOUBLE_EQ(total, 2.97);
    // The document total adds a stored GP and a computed one: 11723.00 + 2.97 = 11725.97.
    EXPECT_DOUBLE_EQ(doc->Total(), 11723.0 + 2.97);
}

struct THostileCase {
    const char* Name;
    std::string Bytes;
    // Matched as substrings, so a case lists only the sentences it is about.
    std::vector<std::string> Warnings; // each must occur in the warning list
    std::size_t Items;                 // top-level items
};

TEST(Gaeb90, HostileInputGivesWarnings)
{
    // A position with its short text, used by several cases.
    const std::string pos = Rec("21 1 1  10 NNN         00000001000St") + Rec("25Position");
    const THostileCase cases[] = {
        {"no end record", Head + Rec("11 1       N") + Rec("31 1"),
         {"es fehlt der Schlusssatz (99); gelesen bis Zeile 3."}, 1},
        {"range never closed", Head + Rec("11 1       N") + Rec("11 1 1     N") + pos + Rec("99"),
         {"Bereiche ohne Bereichsende (Satz 31): 01 (Zeile 6, insgesamt 2-mal)."}, 1},
        {"a range of the same level closes the open one", Head + Rec("11 1       N") + Rec("11 2       N") +
                                                               Rec("31 2") + Rec("99"),
         {"Bereiche ohne Bereichsende (Satz 31): 01 (Zeile 3)."}, 2},
        {"records out of order", Head + Rec("25Kurztext ohne Position") + Rec("23 1 1  10   0000000100") +
                                     Rec("31 7") + Rec("99"),
         {"Textzeilen (Satz 25) ohne Bereich, Position oder Hinweis davor wurden übergangen: Kurztext ohne "
          "Position (Zeile 2).",
          "Preissätze (Satz 23) ohne ihre Position davor wurden übergangen: 01.01.0010 (Zeile 3).",
          "Bereichsende (Satz 31) ohne offenen Bereich: 07 (Zeile 4)."},
         0},
        {"wrong line lengths", Head + "21 1 1  10 NNN         00000001000St\r\n" + Rec("25Position") +
                                   std::string(100, '9') + "\r\n" + Rec("99"),
         {"2 Zeilen sind nicht 80 Zeichen lang (zuerst Zeile 2)"}, 1},
        {"unknown records and flags", Head + Rec("10 1Los 1") + Rec("21 1 1  10 EAN         00000001000St") +
                                          Rec("04Unbekannt") + Rec("99"),
         {"Sätze einer unbekannten Satzart wurden übergangen: „10 1Los 1“ (Zeile 2).",
          "Positionsarten außer „NNN“ (Spalten 12–14) wurden nicht ausgewertet; die Positionen zählen als "
          "Normalpositionen: 01.01.0010 „EAN“ (Zeile 3).",
          "Satz 04, Spalten 3–74 nicht ausgewertet: „Unbekannt“ (Zeile 4)."},
         1},
        {"quantity with a sign", Head + Rec("21 1 1  10 NNN         -0000001000St") + Rec("99"),
         {"Mengen, die keine Ziffernfolge sind, wurden nicht gelesen: 01.01.0010 „-0000001000“ (Zeile 2)."}, 1},
        {"binary junk and control characters", Head + pos + std::string("\x01\x02\xFF\x00junk\r\n", 9) +
                                                   Rec("26   a\x07" "b") + Rec("99", 1) + Rec("21 after end"),
         {"Sätze einer unbekannten Satzart wurden übergangen", "1 Steuerzeichen in einem Text wurde durch „\uFFFD“ ersetzt.",
          "Sätze nach dem Schlusssatz 99 wurden übergangen (Zeile 7)."},
         1},
        {"count in the end record", Head + pos + Rec(At({{1, "99"}, {70, "00003"}})),
         {"Der Schlusssatz 99 nennt 3 Positionen, gelesen wurden 1 (Zeile 4)."}, 1},
        {"positions without their ranges", Head + Rec("21 2 3  10 NNN") + Rec("21 2 3  20 NNN") + Rec("99"),
         {"Bereiche ohne Bereichsbeginn (Satz 11) wurden nach der OZ ergänzt: 02 (Zeile 2, insgesamt 2-mal)."}, 1},
        {"no header", Rec("11 1 1     N") + Rec("31 1 1") + Rec("99"),
         {"Der Kopfsatz (00) fehlt: Austauschphase und Gliederung der OZ sind unbekannt."}, 1},
    };
    for (const THostileCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TGaebDoc> doc;
        // No case may raise; the reader must report all of these as warnings.
        ASSERT_NO_THROW(doc = ReadGaeb90(c.Bytes));
        const std::string warnings = Warnings(*doc);
        for (const std::string& w : c.Warnings)
            EXPECT_NE(warnings.find(w), std::string::npos) << w << "\nin:\n" << warnings;
        EXPECT_EQ(doc->Items.size(), c.Items);
    }
}

TEST(Gaeb90, BytesWithoutAnyRecordAreRefused)
{
    // The three inputs hold no known record, a lone Ctrl-Z, and only an end record. Each must
    // raise the same message; ADD_FAILURE marks a call that returned instead.
    for (const std::string& bytes : {std::string("12 Satz"), std::string("\x1A"), std::string("99\r\n")}) {
        try {
            ReadGaeb90(bytes);
            ADD_FAILURE() << bytes;
        } catch (const EGaebError& e) {
            EXPECT_EQ(std::string(e.what()), "Die Datei ist keine lesbare GAEB-90-Datei: sie enthält weder einen "
                                             "Kopfsatz (00) noch einen Bereich, eine Position oder einen Hinweis.");
        }
    }
}

// Many broken lines give one sentence each kind, not one each line.
TEST(Gaeb90, WarningsStayFewForManyBrokenLines)
{
    std::string file = Head;
    // 5000 rounds of three broken lines each make 15000 bad lines: an unknown record type, a text
    // line with no owner, and a short line.
    for (int i = 0; i < 5000; ++i)
        file += Rec("X" + std::to_string(i)) + Rec("25lost") + "short\r\n";
    const auto doc = ReadGaeb90(file);
    EXPECT_LT(doc->LoadWarnings.size(), 10u) << Warnings(*doc);
}

TEST(Gaeb90, CodePageByContent)
{
    const struct {
        const char* Name;
        std::string Bytes;
        int CodePage;
    } cases[] = {
        {"ASCII", "26   Beton C20/25", 850},
        {"umlauts are the same in both", "26   F\x81llen, L\x94sen, Stra\xE1" "e", 850},
        {"cubic metre", "21 1 1  10 NNN         00000001000m\xFC", 850},
        {"slashed O as diameter in 850", "26   Rohr \x9D 100", 850},
        {"greater-or-equal and less-or-equal in 437", "26   Dicke \xF2 20 mm, Breite \xF3 1 m", 437},
        {"box drawing in 437 are letters in 850", "26   R\xB5" "ckbau", 850},
    };
    // Gaeb90CodePage answers 850 or 437 from the bytes alone. Each case's name says which
    // characters decide.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Gaeb90CodePage(c.Bytes), c.CodePage);
    }
    // Record 20 puts the remark first in Items. With the 437 bytes, its long text comes out as the
    // comparison signs.
    const auto doc = ReadGaeb90(Head + Rec("20") + Rec("26   Dicke \xF2 20 mm, Breite \xF3 1 m"));
    EXPECT_EQ(Langtext(*doc->Items[0]), "Dicke ≥ 20 mm, Breite ≤ 1 m");
}

TEST(Gaeb90, LinesToParagraphs)
{
    // A line of the full 55-column width, which these cases expect to continue on the next line.
    const std::string full(55, 'x');
    const struct {
        const char* Name;
        std::u16string Raw;
        std::vector<std::string> Paras;
    } cases[] = {
        {"wrapped line continues", U("Teilnahme des Projektleiters an einem ganztägigen\r\nOrtstermin zur Bauanlaufberatung."),
         {"Teilnahme des Projektleiters an einem ganztägigen Ortstermin zur Bauanlaufberatung."}},
        {"a short line ends the paragraph", U("Anlagenteil:\r\n- Lageplan\r\n- Schnitte"),
         {"Anlagenteil:", "- Lageplan", "- Schnitte"}},
        {"hyphen at the line end stays", U("Inversion der geoelektrischen Messwerte unter Berück-\r\nsichtigung"),
         {"Inversion der geoelektrischen Messwerte unter Berück- sichtigung"}},
        {"indented line starts a paragraph", U(full + "\r\n  (dxf/dwg)"), {full, "  (dxf/dwg)"}},
        {"empty line is an empty paragraph", U("a\r\n\r\nb"), {"a", "", "b"}},
        {"empty lines at both ends go", U("\r\n\r\na\r\n\r\n"), {"a"}},
        {"lines end in LF only", U(full + "\ny"), {full + " y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRichBuilder b;
        // Gaeb90LinesToParas adds paragraphs to the builder; Build returns them for comparison.
        Gaeb90LinesToParas(c.Raw, b);
        EXPECT_EQ(ParaTexts(b.Build()), c.Paras);
    }
}

TEST(Gaeb90, LoadGaebFileReadsItWhateverItsName)
{
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/lv.P83";
    // The .P83 name is also used by GAEB 2000 twins in Twins below, yet this file reads as GAEB
    // 90, so the format comes from the content. The trailing Ctrl-Z gives no warning.
    WriteWholeFile(path, Head + Rec("20") + Rec("26   Text") + Rec("99") + "\x1A");
    const auto doc = LoadGaebFile(path);
    EXPECT_EQ(doc->FileFormat, gfGaeb90);
    EXPECT_EQ(Warnings(*doc), "");
    ASSERT_EQ(doc->Items.size(), 1u);
}

// ---- The corpus: the same LV written by one program as GAEB 90 and as
// GAEB 2000 or GAEB DA XML gives the same document.

struct TTwinFile {
    // The twin's path relative to the corpus. ShortTexts false skips short-text checks for
    // non-range items, and RangeTitles false skips range-title checks.
    const char* Path;
    // Its reader's view differs: the GAEB DA XML reader takes the flag
    // OutlTSA ("No") into the short text; the GAEB 2000 reader does not read
    // range titles written as BezTx.
    bool ShortTexts = true;
    bool RangeTitles = true;
};

struct TTwin {
    // The GAEB 90 file's path relative to the corpus; Others lists the twins it is compared with.
    const char* Gaeb90;
    std::vector<TTwinFile> Others;
    // What the GAEB 90 writer of the file did not keep.
    bool NoRemarkTitles;  // remarks have no short text in GAEB 90: the twin's heading is missing
    // When set and the twin's short texts are read, the twin's heading plus its long text must
    // equal the GAEB 90 remark's long text.
    bool RemarkTitleFirst; // the twin's remark heading is the first long-text line
    // When set, the project names are not compared.
    bool ProjectIsLv;     // record 02 holds the LV's description, not the project's name
    // Each character listed here is erased from the twin's long texts before comparing.
    const char16_t* Lost = u""; // characters left out of the long texts (written in a symbol font)
};

const TTwin Twins[] = {
    {"ddrews-de+gaeb-converter/TestData/LV_Los01.D83",
     {{"ddrews-de+gaeb-converter/TestData/LV_Los01.X83"}, {"ddrews-de+gaeb-converter/TestData/LV_Los01.P83"}},
     true, false, true, u"\u00B1"},
    {"ddrews-de+gaeb-converter/TestData/LV_Los02.D83",
     {{"ddrews-de+gaeb-converter/TestData/LV_Los02.X83"}, {"ddrews-de+gaeb-converter/TestData/LV_Los02.P83"}},
     true, false, true, u"\u00B1"},
    {"wolf1994722+GAEB/test/Dangl.AVA.Examples.Tests/Resources/gaeb90.d83",
     {{"wolf1994722+GAEB/test/Dangl.AVA.Examples.Tests/Resources/gaebxml.x83", false}}, false, true, false},
    {"wolf1994722+GAEB/GaebFiles/GAEB90_DE.D86",
     {{"wolf1994722+GAEB/GaebFiles/GAEBXML_DE.X86", false},
         {"wolf1994722+GAEB/GaebFiles/GAEB2000_DE.P86", true, false}},
     false, true, false},
    {"wolf1994722+GAEB/GaebFiles/GAEB90_EN.D86",
     {{"wolf1994722+GAEB/GaebFiles/GAEBXML_EN.X86", false},
         {"wolf1994722+GAEB/GaebFiles/GAEB2000_EN.P86", true, false}},
     false, true, false},
};

// Text compared as one line: GAEB 90 wraps long texts at 55 columns, so the
// paragraphs of the twins are compared by their words. Lost characters are
// left out of the twin's text.
std::string Plain(std::u16string S, std::u16string_view Lost = {})
{
    // Lost characters are erased before flattening, so the word comparison never sees them.
    for (char16_t c : Lost)
        std::erase(S, c);
    return S8(PlainTextToLine(S));
}

void ExpectSameItems(const std::vector<std::unique_ptr<TGaebItem>>& A, const std::vector<std::unique_ptr<TGaebItem>>& B,
    const TTwin& Twin, const TTwinFile& Other)
{
    // A failed ASSERT returns only from this call, and each level is compared in order.
    // SCOPED_TRACE names the OZ and short text of the item at fault.
    ASSERT_EQ(A.size(), B.size());
    for (std::size_t i = 0; i < A.size(); ++i) {
        const TGaebItem& a = *A[i];
        const TGaebItem& b = *B[i];
        SCOPED_TRACE("OZ " + S8(b.OZ) + " / " + S8(b.Kurztext));
        ASSERT_EQ(a.Kind, b.Kind);
        EXPECT_EQ(S8(a.OZ), S8(b.OZ));
        const std::string langA = Langtext(a);
        const std::string langB = Plain(ParasToPlain(b.Langtext), Twin.Lost);
        // A GAEB 90 remark never has a short text. With NoRemarkTitles only the long texts are
        // compared. With RemarkTitleFirst, the twin's heading joins its long text. Otherwise the
        // remark's text is not checked.
        if (a.Kind == gkHinweis) {
            EXPECT_EQ(S8(a.Kurztext), "");
            if (Twin.NoRemarkTitles) {
                EXPECT_EQ(langA, langB);
            } else if (Twin.RemarkTitleFirst && Other.ShortTexts) {
                EXPECT_EQ(langA, Plain(b.Kurztext + u" " + ParasToPlain(b.Langtext)));
            }
        } else {
            // Range titles are compared only when RangeTitles is set, and other short texts only
            // when ShortTexts is set. Long texts are compared for every non-remark item.
            if (a.Kind == gkBereich ? Other.RangeTitles : Other.ShortTexts) {
                EXPECT_EQ(Plain(a.Kurztext), Plain(b.Kurztext));
            }
            EXPECT_EQ(langA, langB);
        }
        EXPECT_EQ(a.HasMenge, b.HasMenge);
        EXPECT_EQ(a.Menge, b.Menge);
        // The unit field holds four characters.
        EXPECT_EQ(S8(a.ME), S8(b.ME.substr(0, 4)));
        EXPECT_EQ(a.HasEP, b.HasEP);
        EXPECT_EQ(a.EP, b.EP);
        EXPECT_EQ(a.HasGP, b.HasGP);
        EXPECT_EQ(a.GP, b.GP);
        EXPECT_EQ(S8(a.Bedarf), S8(b.Bedarf));
        EXPECT_EQ(S8(a.PosLabel), S8(b.PosLabel));
        EXPECT_EQ(a.Excluded, b.Excluded);
        // Children are compared with the same rules, down the whole tree.
        ExpectSameItems(a.Children, b.Children, Twin, Other);
    }
}

TEST(Gaeb90, CorpusTwinsGiveTheSameDocument)
{
    if (!SharedAvailable("gaeb-corpus"))
        GTEST_SKIP() << "GAEB corpus not available";
    for (const TTwin& twin : Twins) {
        SCOPED_TRACE(twin.Gaeb90);
        const auto doc = LoadGaebFile(SharedPath("gaeb-corpus/") + twin.Gaeb90);
        EXPECT_EQ(doc->FileFormat, gfGaeb90);
        // Corpus GAEB 90 files must load without a single warning.
        EXPECT_EQ(Warnings(*doc), "");
        for (const TTwinFile& other : twin.Others) {
            SCOPED_TRACE(other.Path);
            const auto ref = LoadGaebFile(SharedPath("gaeb-corpus/") + other.Path);
            EXPECT_EQ(S8(doc->DP), S8(ref->DP));
            EXPECT_EQ(doc->Lens, ref->Lens);
            // Record 01 holds 40 characters of the LV's description.
            EXPECT_EQ(S8(doc->LVBez), S8(ref->LVBez.substr(0, 40)));
            EXPECT_EQ(S8(doc->LVDatum), S8(ref->LVDatum));
            if (!twin.ProjectIsLv) {
                EXPECT_EQ(S8(doc->PrjName), S8(ref->PrjName));
            }
            ASSERT_FALSE(ref->AGAdresse.empty());
            ASSERT_EQ(doc->AGAdresse.size(), 1u);
            // Record 03 holds 60 characters of the client's first line.
            EXPECT_EQ(S8(doc->AGAdresse[0]), S8(ref->AGAdresse[0].substr(0, 60)));
            ExpectSameItems(doc->Items, ref->Items, twin, other);
            // EXPECT_DOUBLE_EQ allows a few units in the last place, so totals summed along
            // different paths still compare.
            EXPECT_DOUBLE_EQ(doc->Total(), ref->Total());
        }
    }
}

TEST(Gaeb90, EveryCorpusFileLoads)
{
    if (!SharedAvailable("gaeb-corpus"))
        GTEST_SKIP() << "GAEB corpus not available";
    const auto files = FilesWithExtensions(SharedPath("gaeb-corpus"), {"d81", "d82", "d83", "d84", "d85", "d86"});
    // At least seven files are required, so a corpus that lost its files fails rather than passing
    // with nothing checked.
    ASSERT_GE(files.size(), 7u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string bytes = ReadTextFile(file);
        std::size_t positions = 0;
        // Counts 21 records that begin a line, by their record number after a line feed.
        for (std::size_t p = 0; (p = bytes.find("\n21", p)) != std::string::npos; ++p)
            ++positions;
        const auto doc = LoadGaebFile(file);
        std::size_t read = 0;
        // std::function lets the lambda call itself by name while it walks the tree.
        std::function<void(const std::vector<std::unique_ptr<TGaebItem>>&)> walk =
            [&](const std::vector<std::unique_ptr<TGaebItem>>& Items) {
                for (const auto& i : Items) {
                    read += i->Kind == gkPosition ? 1 : 0;
                    walk(i->Children);
                }
            };
        walk(doc->Items);
        // Each 21 record must become exactly one position in the tree.
        EXPECT_EQ(read, positions);
    }
}

} // namespace

namespace {

// CR LF, LF or a lone CR end a record, a Ctrl-Z may end the file, the last
// record may lack its line end: the same document each time. A short-text
// line between long-text lines stays out of the long text.
TEST(Gaeb90, LineEndsDoNotMatter)
{
    // Five records of 82 bytes each, all ending in CRLF.
    const std::string crlf = Head + Rec("21 1 1  10 NNN         00000002000St") + Rec("26   Erste Zeile") +
                             Rec("25Kurztext") + Rec("26   zweite Zeile") + Rec("99");
    auto with = [&](const std::string& End) {
        std::string out;
        // Steps 82 bytes at a time, keeps the 80 columns and drops the CRLF, then appends End:
        // with("\n") gives LF line ends only.
        for (std::size_t p = 0; p < crlf.size(); p += 82)
            out += crlf.substr(p, 80) + End;
        return out;
    };
    // The variants are CRLF, LF, lone CR, a trailing Ctrl-Z, and the last CRLF cut off.
    for (const std::string& bytes : {crlf, with("\n"), with("\r"), crlf + "\x1A", crlf.substr(0, crlf.size() - 2)}) {
        const auto doc = ReadGaeb90(bytes);
        EXPECT_EQ(Warnings(*doc), "Bereiche ohne Bereichsbeginn (Satz 11) wurden nach der OZ ergänzt: 01 (Zeile 2, "
                                  "insgesamt 2-mal).\n");
        // Items[0] is the added range 01, its child is 01.01, and the position lies under that.
        const TGaebItem& pos = *doc->Items[0]->Children[0]->Children[0];
        EXPECT_EQ(S8(pos.Kurztext), "Kurztext");
        // The 25 line between the two 26 lines becomes the short text and stays out of the long
        // text, which keeps both of its lines.
        EXPECT_EQ(ParaTexts(pos.Langtext), (std::vector<std::string>{"Erste Zeile", "zweite Zeile"}));
    }
}

} // namespace
