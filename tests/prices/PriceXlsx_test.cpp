/*
 * Tests reading price tables from .xlsx workbooks. A template written by PriceXlsxTemplate reads
 * back to the same prices. Hand-built sheets shaped as spreadsheet programs write them are read,
 * while bad cells, non-workbook files and oversized archives get German messages. When soffice is
 * installed, LibreOffice computes the template's totals and turns the CSV template into an xlsx
 * the reader must accept. XlsxRefusal captures errors from reading alone, PlanRefusal from reading
 * plus planning against the sample LV, so messages are compared whole.
 */
#include "prices/PriceReaders.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "prices/PriceSource.h"
#include "prices/PriceTestSupport.h"
#include "prices/PriceXlsxTemplate.h"
#include "support/TestSupport.h"
#include "write/PriceCsv.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

std::string XlsxRefusal(const std::string& Bytes)
{
    try {
        ReadXlsxPrices(Bytes);
    } catch (const EGaebError& e) {
        return e.what();
    }
    return "";
}

std::string PlanRefusal(const std::string& Bytes)
{
    // Each call plans against a fresh unpriced sample doc, so no case sees prices left by another.
    auto doc = MakeSampleDoc(false);
    try {
        PlanPrices(*doc, ReadXlsxPrices(Bytes));
    } catch (const EGaebError& e) {
        return e.what();
    }
    return "";
}

std::string C(const std::string& Ref, const std::string& Inner, const std::string& Type = "")
{
    // The t attribute is written only for a non-empty Type: C("B4", "<v>5</v>") gives <c
    // r="B4"><v>5</v></c>.
    return "<c r=\"" + Ref + "\"" + (Type.empty() ? "" : " t=\"" + Type + "\"") + ">" + Inner + "</c>";
}

bool HaveSoffice()
{
    // command -v exits 0 only when soffice is found on PATH. Its output is discarded.
    return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

// Runs LibreOffice headless with its own profile in Dir.
int Soffice(const std::string& Dir, const std::string& Args)
{
    // The cd makes relative file names resolve in Dir, so the converted file lands beside its
    // source.
    const std::string cmd = "cd '" + Dir + "' && soffice -env:UserInstallation=file://" + Dir +
                            "/profil --headless " + Args + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

// Splits each line at semicolons outside double quotes. Quote characters toggle the quoted state
// and are dropped, so "a;b" in quotes stays one cell.
std::vector<std::vector<std::string>> CsvRows(const std::string& Text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(Text);
    std::string line;
    while (std::getline(in, line)) {
        // Strips the CR of CRLF line ends so the last cell compares without it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells;
        std::string cell;
        bool quoted = false;
        for (char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ';' && !quoted) {
                cells.push_back(cell);
                cell.clear();
            } else
                cell += c;
        }
        // The last cell has no separator after it and is pushed here. An empty line therefore
        // gives a row of one empty cell, which later checks skip.
        cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

} // namespace

TEST(PriceXlsx, TemplateReadsBackToTheSamePrices)
{
    auto priced = MakeSampleDoc(false);
    TypePrices(*priced, TypedPrices());
    const TBytes xlsx = PriceXlsxTemplate(*priced, TestStamp);
    auto doc = MakeSampleDoc(false);
    // Reading the template into a fresh unpriced doc sets all eight typed prices. Identical bid
    // bytes show every value survives, including the three decimals of 12.345.
    const TPriceResult r = ApplyPriceTable(*doc, ReadXlsxPrices(xlsx), false);
    EXPECT_EQ(r.Set, 8);
    EXPECT_EQ(BidBytes(*doc), BidBytes(*priced));
    // Blank EP cells of a template clear prices, as in the CSV table.
    auto unpriced = MakeSampleDoc(false);
    // A template from an unpriced doc has blank EP cells. Applied to the priced doc, each of the
    // eight blanks clears a price.
    const TPriceResult cleared = ApplyPriceTable(*priced, ReadXlsxPrices(PriceXlsxTemplate(*unpriced, TestStamp)), false);
    EXPECT_EQ(cleared.Cleared, 8);
    EXPECT_FALSE(priced->HasPrices());
}

TEST(PriceXlsx, SheetsAsSpreadsheetsWriteThemAreRead)
{
    // Header in row 3 with the columns moved, empty rows, shared strings with
    // rich runs, inline strings, a formula with its cached value, a string
    // formula, a number as text in German notation, cells without references.
    const std::string rows =
        "<row r=\"1\">" + C("A1", "<v>0</v>", "s") + "</row>"
        "<row r=\"3\">" + C("B3", "<v>1</v>", "s") + C("D3", "<is><t>EP</t></is>", "inlineStr") + C("E3", "<v>2</v>", "s") + "</row>"
        "<row r=\"4\">" + C("B4", "<v>3</v>", "s") + C("D4", "<v>4.5</v>") + "</row>"
        "<row r=\"6\">" + C("B6", "<is><t>01.01.0020</t></is>", "inlineStr") + C("D6", "<f>10+2.345</f><v>12.345</v>") + "</row>"
        "<row r=\"7\">" + C("B7", "<is><r><t>01.01.</t></r><r><rPr><b/></rPr><t>0030</t></r></is>", "inlineStr") +
        C("D7", "<f>\"1.234,5\"</f><v>1.234,5</v>", "str") + "</row>"
        "<row><c/>" "<c t=\"inlineStr\"><is><t>02.01.0010</t></is></c><c/><c t=\"inlineStr\"><is><t>95,10</t></is></c></row>";
    const std::string shared = "<si><t>Preise</t></si><si><r><t>O</t></r><r><t>Z</t></r><rPh><t>x</t></rPh></si>"
                               "<si><t>Bemerkung</t></si><si><t xml:space=\"preserve\"> 01.01.0010 </t></si>";
    auto doc = MakeSampleDoc(false);
    // The header is in row 3, and row 1 above it is passed over. B3 is shared string 1, whose runs
    // O and Z make OZ while its rPh text is ignored. B4 points to shared string 3, read as
    // 01.01.0010 once its blanks go, priced 4.5. The last row has no r attributes, so its cells
    // count by position as B and D, giving 02.01.0010 at 95,10 = 95.1. Together that makes four
    // prices set.
    const TPriceResult r = ApplyPriceTable(*doc, ReadXlsxPrices(MakeWorkbook(rows, shared)), false);
    EXPECT_EQ(r.Set, 4);
    std::map<std::u16string, double> got;
    // Every priced position is compared, so any extra price would also fail.
    for (const TGaebItem* p : PricePositions(*doc))
        if (p->HasEP)
            got[p->OZ] = p->EP;
    EXPECT_EQ(got, (std::map<std::u16string, double>{
                       {u"01.01.0010", 4.5}, {u"01.01.0020", 12.345}, {u"01.01.0030", 1234.5}, {u"02.01.0010", 95.1}}));
}

TEST(PriceXlsx, CellsThatCannotBeTakenAreNamed)
{
    const std::string head = "<row r=\"1\">" + C("A1", "<is><t>OZ</t></is>", "inlineStr") +
                             C("B1", "<is><t>EP</t></is>", "inlineStr") + "</row>";
    // Each data row shows one fault. A2 is a number where the OZ text belongs. B3 is a formula
    // with no cached <v>. B4 has type e. B5 is ambiguous between a thousands point and a decimal
    // point. A6 uses shared index 7 while this workbook has no shared strings.
    const std::string rows = head +
        "<row r=\"2\">" + C("A2", "<v>1010010</v>") + C("B2", "<v>5</v>") + "</row>"
        "<row r=\"3\">" + C("A3", "<is><t>01.01.0020</t></is>", "inlineStr") + C("B3", "<f>A1*2</f>") + "</row>"
        "<row r=\"4\">" + C("A4", "<is><t>01.01.0030</t></is>", "inlineStr") + C("B4", "<v>#DIV/0!</v>", "e") + "</row>"
        "<row r=\"5\">" + C("A5", "<is><t>01.01.0040</t></is>", "inlineStr") + C("B5", "<is><t>5.120</t></is>", "inlineStr") + "</row>"
        "<row r=\"6\">" + C("A6", "<v>7</v>", "s") + C("B6", "<v>1</v>") + "</row>";
    // All five faults come in one message, in sheet order, after a single heading line.
    EXPECT_EQ(PlanRefusal(MakeWorkbook(rows)),
        "Die Preisdatei enthält Fehler:\n"
        "Zelle A2 (OZ): Die OZ \"1010010\" gibt es im LV nicht. Die Zelle enthält eine Zahl statt eines Textes; die "
        "Spalte OZ als Text formatieren und die OZ neu eintragen.\n"
        "Zelle B3 (EP): Die Zelle enthält eine Formel ohne gespeichertes Ergebnis. Bitte die Arbeitsmappe in der "
        "Tabellenkalkulation öffnen, neu berechnen und speichern.\n"
        "Zelle B4 (EP): Die Zelle enthält den Fehlerwert #DIV/0!.\n"
        "Zelle B5 (EP): Der Preis \"5.120\" ist nicht eindeutig: 5120 oder 5,12? Schreiben Sie 5120 oder 5,12.\n"
        "Zelle A6 (OZ): Die Zelle verweist auf einen Text, den die Arbeitsmappe nicht enthält (beschädigt?).");
    // A header row with only the OZ column counts as no header at all.
    EXPECT_EQ(PlanRefusal(MakeWorkbook("<row r=\"1\">" + C("A1", "<is><t>OZ</t></is>", "inlineStr") + "</row>")),
        "Die Preisdatei enthält Fehler:\nDas erste Tabellenblatt hat keine Kopfzeile mit den Spalten OZ und EP "
        "(gesucht in den ersten 50 Zeilen).");
}

TEST(PriceXlsx, FilesThatAreNoWorkbookAreRefusedClearly)
{
    const std::string workbook = MakeWorkbook("");
    // Half an archive loses its end, so it is refused as damaged or incomplete.
    std::string cut = workbook.substr(0, workbook.size() / 2);
    // The encrypted and .xls cases begin with the same eight bytes. Only the added UTF-16 name
    // after 200 zero bytes separates their messages. The explicit length of 32 keeps the embedded
    // NULs, which would otherwise end the literal.
    std::string encrypted("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    encrypted += std::string(200, '\0') + std::string("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    const std::string xls = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(500, '\0');
    // A bit flip inside the compressed sheet: the checksum tells.
    std::string flipped = MakeZip({{"xl/workbook.xml", std::string(2000, 'a')}});
    flipped[60] ^= 0x55;
    const std::pair<std::string, std::string> cases[] = {
        {cut, "Die Arbeitsmappe kann nicht gelesen werden: Die Datei ist keine Excel-Arbeitsmappe (.xlsx): das "
              "ZIP-Archiv ist beschädigt oder unvollständig."},
        {encrypted, "Die Arbeitsmappe kann nicht gelesen werden: sie ist mit einem Kennwort verschlüsselt. Bitte ohne "
                    "Kennwort als .xlsx speichern und erneut einlesen."},
        {xls, "Die Arbeitsmappe kann nicht gelesen werden: sie hat das alte Excel-Format (.xls). Bitte als "
              "Excel-Arbeitsmappe (.xlsx) speichern und erneut einlesen."},
        {MakeZip({{"word/document.xml", "<w/>"}}),
            "Die Datei ist keine Excel-Arbeitsmappe (.xlsx): sie ist ein ZIP-Archiv ohne Arbeitsmappe (xl/workbook.xml "
            "fehlt)."},
        {MakeZip({{"xl/workbook.xml", "<workbook><sheets"}}),
            "Die Arbeitsmappe kann nicht gelesen werden: der Teil xl/workbook.xml ist kein gültiges XML."},
    };
    // These cases compare the whole message.
    for (const auto& [bytes, message] : cases)
        EXPECT_EQ(XlsxRefusal(bytes), message);
    // Only the word beschädigt is checked here. The full text is streamed so a failure shows what
    // came back.
    EXPECT_NE(XlsxRefusal(flipped).find("beschädigt"), std::string::npos) << XlsxRefusal(flipped);
}

TEST(PriceXlsx, ZipBombsAndHugeSheetsAreBounded)
{
    // 100 MB of one letter: some 100 kB in the archive, refused by its size before unpacking.
    const std::string bomb = MakeZip({{"xl/workbook.xml", std::string(100u << 20, 'a')}});
    // 100u << 20 is 104857600 bytes of one letter, which deflates to under 1 MiB. That is far
    // above the 64 MB limit the message names.
    ASSERT_LT(bomb.size(), 1u << 20);
    EXPECT_EQ(XlsxRefusal(bomb),
        "Die Arbeitsmappe kann nicht gelesen werden: der Teil xl/workbook.xml ist entpackt zu groß (mehr als 64 MB).");
    std::vector<std::pair<std::string, std::string>> many;
    // 10001 empty parts is one more than the limit of 10000.
    for (int i = 0; i < 10001; ++i)
        many.push_back({"x" + std::to_string(i), ""});
    EXPECT_EQ(XlsxRefusal(MakeZip(many, true)),
        "Die Arbeitsmappe kann nicht gelesen werden: das Archiv hat zu viele Teile (mehr als 10000).");

    // 100 000 rows are read; their unknown OZ are told in fifty lines and a count.
    std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>OZ</t></is></c><c r=\"B1\" t=\"inlineStr\"><is>"
                       "<t>EP</t></is></c></row>";
    // Rows 2 to 100001 give 100000 entries, each with OZ 9.<row> that the sample LV lacks. So
    // every row is an error: 50 are listed and 100000 - 50 = 99950 are counted.
    for (int r = 2; r <= 100001; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>9." +
                std::to_string(r) + "</t></is></c><c r=\"B" + std::to_string(r) + "\"><v>1</v></c></row>";
    const TPriceTable t = ReadXlsxPrices(MakeWorkbook(rows));
    EXPECT_EQ(t.Entries.size(), 100000u);
    const std::string refusal = PlanRefusal(MakeWorkbook(rows));
    // On failure only the message's last 100 characters are printed.
    EXPECT_TRUE(refusal.ends_with("\n… und 99950 weitere Fehler.")) << refusal.substr(refusal.size() - 100);
}

TEST(PriceXlsx, LibreOfficeComputesTheTemplatesTotals)
{
    // The test skips rather than fails on hosts without LibreOffice.
    if (!HaveSoffice())
        GTEST_SKIP() << "soffice fehlt (Debian: libreoffice-calc-nogui); der Vergleich mit LibreOffice entfällt";
    const std::string dir = MakeTempDir();
    auto doc = MakeSampleDoc(false);
    TypePrices(*doc, TypedPrices());
    // The template goes into the temp dir, where the conversion writes Preise.csv beside it.
    WritePriceXlsxTemplate(*doc, dir + "/Preise.xlsx", TestStamp);
    // Semicolons, UTF-8, raw values rather than as shown.
    ASSERT_EQ(Soffice(dir, "--convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,false' Preise.xlsx"), 0);
    const auto rows = CsvRows(ReadWholeFile(dir + "/Preise.csv"));
    // More than six rows guarantees that indexes 0, 2 and 4 exist. Row 4 is the table's header.
    ASSERT_GT(rows.size(), 6u);
    EXPECT_EQ(rows[0][0], "LV: LV 1 – Rohbauarbeiten");
    EXPECT_EQ(rows[2][0], "Austauschphase: DA 83 (Angebotsaufforderung)");
    EXPECT_EQ(rows[4], (std::vector<std::string>{"OZ", "Kurztext", "Menge", "ME", "EP", "GP"}));
    std::map<std::string, std::vector<std::string>> byOZ;
    std::map<std::string, std::string> sums;
    for (const auto& r : rows) {
        // Rows of fewer than six cells, such as the heading lines above the table, are skipped.
        if (r.size() < 6)
            continue;
        // Rows with an OZ are keyed by it. Rows with an empty OZ column are sum rows, keyed by
        // their label in column 1 with the amount in column 5.
        if (!r[0].empty())
            byOZ[r[0]] = r;
        else
            sums[r[1]] = r[5];
    }
    // The GP column shows LibreOffice's own result: 120.5 × 4.5 = 542.25.
    EXPECT_EQ(byOZ["01.01.0010"], (std::vector<std::string>{"01.01.0010", "Oberboden abtragen", "120.5", "m2", "4.5", "542.25"}));
    EXPECT_EQ(byOZ["01.01.0020"][5], "987.6"); // 12.345 x 80 rounded to cents
    EXPECT_EQ(byOZ["01.01.0040"][5], "nur EP");
    EXPECT_EQ(byOZ["02.01.0030"][5], ""); // a lump sum without quantity has no formula
    // 14674.85 for the first section plus 4755 for the second gives the net total of 19429.85.
    EXPECT_EQ(sums["Summe 01.01 Aushub"], "14674.85");
    EXPECT_EQ(sums["Summe 01 Erdarbeiten"], "14674.85");
    EXPECT_EQ(sums["Summe 02 Mauerarbeiten"], "4755");
    EXPECT_EQ(sums["Gesamtsumme netto"], "19429.85");
    // The document's own total matches the spreadsheet's within 1e-6.
    EXPECT_NEAR(doc->Total(), 19429.85, 1e-6);
}

TEST(PriceXlsx, AWorkbookLibreOfficeWroteFromTheCsvIsRead)
{
    if (!HaveSoffice())
        GTEST_SKIP() << "soffice fehlt (Debian: libreoffice-calc-nogui); der Vergleich mit LibreOffice entfällt";
    const std::string dir = MakeTempDir();
    auto priced = MakeSampleDoc(false);
    TypePrices(*priced, TypedPrices());
    // The CSV template of the priced doc is converted to an xlsx by LibreOffice.
    WriteTemp(dir, "Preise.csv", PriceCsvTemplate(*priced));
    // The OZ column read as text, the rest as German numbers, as a user opens the table.
    ASSERT_EQ(Soffice(dir, "--infilter='CSV:59,34,76,1,1/2/2/2/3/1/4/2/5/1,1031' --convert-to xlsx Preise.csv"), 0);
    auto doc = MakeSampleDoc(false);
    // ReadPriceSource is handed the path of the xlsx LibreOffice wrote.
    const TPriceResult r = ApplyPriceTable(*doc, ReadPriceSource(*doc, dir + "/Preise.xlsx"), false);
    EXPECT_EQ(r.Set, 8);
    // Equal bid bytes show that no price changed on the way through CSV, LibreOffice and xlsx.
    EXPECT_EQ(BidBytes(*doc), BidBytes(*priced));
}
