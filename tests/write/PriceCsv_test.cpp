/*
 * Tests the price table that carries an LV's unit prices through a spreadsheet. PriceCsvTemplate
 * writes each position as a semicolon-separated row in German notation. ApplyPriceCsv reads a
 * filled table back, matches rows by OZ, and refuses the whole table with one EGaebError listing
 * the faults by line and column. ParseCsvPrice judges single price cells, and ProtectCellText and
 * ProtectedCellText guard cells against being run as formulas, in both directions. ReadBidderIni
 * and CheckBidderForBid supply and check the bidder for a bid, and WritePriceCsvTemplate writes
 * the template to disk.
 */
#include "write/PriceCsv.h"

#include "model/GaebError.h"
#include "support/TestSupport.h"
#include "write/BidderIni.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Walks the item tree depth first, each parent before its children, and returns the last item
// whose OZ matches. When none matches it throws std::runtime_error, so a misspelt OZ fails the
// test instead of reaching a null pointer.
const TGaebItem& Find(const TGaebDoc& Doc, std::u16string_view OZ)
{
    const TGaebItem* found = nullptr;
    // The lambda receives itself as self because a lambda cannot call itself by name. The auto&
    // parameter makes it generic, so it can accept its own type.
    auto walk = [&](auto& self, const std::vector<std::unique_ptr<TGaebItem>>& items) -> void {
        for (const auto& i : items) {
            // There is no early return, so with duplicate OZs a later one in walk order wins.
            if (i->OZ == OZ)
                found = i.get();
            self(self, i->Children);
        }
    };
    walk(walk, Doc.Items);
    if (!found)
        throw std::runtime_error("no such OZ");
    return *found;
}

// The table is refused with exactly Message and no price reaches the LV.
void ExpectRefused(const char* Csv, const char* Message)
{
    SCOPED_TRACE(Csv);
    auto doc = MakeSampleDoc(false);
    try {
        // Reaching the next line means ApplyPriceCsv returned normally, which is itself a failure.
        ApplyPriceCsv(*doc, Csv);
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        // Each refusal starts with the fixed heading line, followed by the faults.
        EXPECT_EQ(std::string(e.what()), std::string("Die Preisdatei enthält Fehler:\n") + Message);
    }
    // Several cases put a valid row before the faulty one, so this shows that even good rows are
    // not applied when any row is refused.
    EXPECT_FALSE(doc->HasPrices());
}

} // namespace

TEST(PriceCsv, TemplateListsEveryPositionInGermanNotation)
{
    auto doc = MakeSampleDoc(false);
    // Find returns a const reference while the document itself is not const, so the cast lets the
    // test set values on the item.
    TGaebItem& p = const_cast<TGaebItem&>(Find(*doc, u"01.01.0010"));
    p.EP = 1234.5;
    p.HasEP = true;
    p.Kurztext = u"Abtrag; \"Oberboden\"";
    p.Menge = 1234.5;
    // The template starts with a UTF-8 byte order mark and ends each row with CRLF. Quantities
    // carry three decimals and prices two, with dot thousands and a decimal comma, so 1234.5
    // becomes 1.234,500 and 1.234,50. The Kurztext holds ; and " and is therefore quoted, with the
    // inner quotes doubled. Unpriced rows end in an empty EP, and the last position, having no
    // quantity, also has an empty Menge.
    EXPECT_EQ(PriceCsvTemplate(*doc),
        "\xEF\xBB\xBFOZ;Kurztext;Menge;ME;EP\r\n"
        "01.01.0010;\"Abtrag; \"\"Oberboden\"\"\";1.234,500;m2;1.234,50\r\n"
        "01.01.0020;Baugrube ausheben;80,000;m3;\r\n"
        "01.01.0020A;Baugrube ausheben, Zulage Fels;10,000;m3;\r\n"
        "01.01.0030;Wasserhaltung;1,000;psch;\r\n"
        "01.01.0040;Bodenaustausch;25,000;m3;\r\n"
        "02.01.0010;Mauerwerk KS 24 cm;50,000;m2;\r\n"
        "02.01.0020;Mauerwerk Ziegel 24 cm;50,000;m2;\r\n"
        "02.01.0030;Baustelleneinrichtung;;psch;\r\n");
}

TEST(PriceCsv, AppliesPricesInBothNotationsAndSeparators)
{
    auto doc = MakeSampleDoc(true); // the lump sum carries a total price
    // The header may name its columns in any order and include others. The BOM is skipped, the
    // blank line ignored and the spaces around the OZ trimmed. Both German 1.234,5 and plain 12.5
    // are read.
    ApplyPriceCsv(*doc, "\xEF\xBB\xBF" "Kurztext;OZ;EP\r\n"
                        "x;01.01.0010;1.234,5\r\n"
                        "\r\n"
                        "y; 02.01.0030 ;12.5\r\n"
                        "z;01.01.0020;\r\n");
    EXPECT_EQ(Find(*doc, u"01.01.0010").EP, 1234.5);
    EXPECT_TRUE(Find(*doc, u"02.01.0030").HasEP);
    // Giving the lump sum a unit price clears its total price.
    EXPECT_FALSE(Find(*doc, u"02.01.0030").HasGP);
    EXPECT_EQ(Find(*doc, u"02.01.0030").EP, 12.5);
    // An empty EP removes the price; a position the table does not name keeps its own.
    EXPECT_FALSE(Find(*doc, u"01.01.0020").HasEP);
    EXPECT_EQ(Find(*doc, u"01.01.0040").EP, 18.2);

    // A header separated by commas makes the comma the separator, so a German decimal comma must
    // then stand in quotes.
    ApplyPriceCsv(*doc, "OZ,EP\n01.01.0030,\"1.000,25\"\n");
    EXPECT_EQ(Find(*doc, u"01.01.0030").EP, 1000.25);

    // The template read back changes nothing.
    auto copy = MakeSampleDoc(true);
    // Reading back the sample's own template leaves the EP of 12.345 and the lump sum's total
    // price as they were.
    ApplyPriceCsv(*copy, PriceCsvTemplate(*copy));
    EXPECT_EQ(Find(*copy, u"01.01.0020").EP, 12.345);
    EXPECT_TRUE(Find(*copy, u"02.01.0030").HasGP);
}

TEST(PriceCsv, FaultyRowsNameLineAndColumnAndChangeNothing)
{
    struct {
        const char* Csv;
        const char* Message;
    } cases[] = {
        {"OZ;EP\n01.01.0010;5\n09.0010;5\n", "Zeile 3, Spalte 1 (OZ): Die OZ \"09.0010\" gibt es im LV nicht. Hat das "
         "Tabellenprogramm sie als Zahl gelesen? Dann die Spalte OZ beim Öffnen der CSV-Datei als Text einlesen lassen."},
        {"OZ;EP\n01.01.0010;5\n01.01.0010;6\n", "Zeile 3, Spalte 1 (OZ): Die OZ \"01.01.0010\" steht schon in Zeile 2."},
        {"OZ;EP\n01.01.0010;5\n01.01.0020;abc\n", "Zeile 3, Spalte 2 (EP): Der Preis \"abc\" ist keine Zahl. Schreiben "
         "Sie den Preis z. B. als 1234,50 oder 1.234,50 (oder 1234.50)."},
        {"OZ;EP\n01.01.0010;5\n01.01.0020;-1,5\n", "Zeile 3, Spalte 2 (EP): Der Preis \"-1,5\" ist negativ; ein "
         "Einheitspreis ist 0 oder größer."},
        {"OZ;Preis\n01.01.0010;5\n", "Zeile 1: Die Kopfzeile nennt die Spalten OZ und EP nicht."},
        {"\n\n", "Zeile 1: Die Kopfzeile mit den Spalten OZ und EP fehlt."},
        {"OZ;EP\n;5\n", "Zeile 2, Spalte 1 (OZ): Die OZ fehlt."},
        // A decimal comma without quotes in a comma-separated table shifts the columns.
        {"OZ,EP\n01.01.0010,1,50\n", "Zeile 2, Spalte 3: Die Zeile hat 3 Felder, die Kopfzeile nur 2. Steht ein "
         "\",\" ohne Anführungszeichen in einem Text oder Preis?"},
        {"OZ;Kurztext;EP\n01.01.0010;Abtrag\n", "Zeile 2, Spalte 3 (EP): Die Zeile endet vor der Spalte EP; für \"kein "
         "Preis\" bleibt das Feld leer, die Trennzeichen stehen trotzdem."},
        // The quantity of 01.01.0010 is 120.5: a total beyond 13 digits.
        {"OZ;EP\n01.01.0010;9.999.999.999\n", "Zeile 2, Spalte 2 (EP): Der Preis \"9.999.999.999\" mal der Menge ergibt "
         "einen Gesamtbetrag, den GAEB nicht fassen kann (höchstens 11 Stellen vor dem Komma)."},
    };
    // Each case runs on a fresh unpriced sample document.
    for (const auto& c : cases)
        ExpectRefused(c.Csv, c.Message);
}

TEST(PriceCsv, StrayOrUnclosedQuotesAreErrorsOfTheirLine)
{
    struct {
        const char* Csv;
        const char* Message;
    } cases[] = {
        // Once one quote swallowed the rest of the file and a bid went out with one price of ten.
        {"OZ;Kurztext;EP\n01.01.0010;\"Abtrag;5\n01.01.0020;Aushub;6\n01.01.0030;Wasser\";7\n",
         "Zeile 2, Spalte 2 (Kurztext): Das Anführungszeichen am Anfang des Feldes wird in dieser Zeile nicht "
         "geschlossen (ein Feld in Anführungszeichen darf keinen Zeilenumbruch enthalten).\n"
         "Zeile 4, Spalte 2 (Kurztext): Anführungszeichen mitten im Feld: \"Wasser\"\"; ein Feld mit "
         "Anführungszeichen steht ganz in Anführungszeichen, die inneren verdoppelt (\"\")."},
        {"OZ;EP\n01.01.0010;\"5\n", "Zeile 2, Spalte 2 (EP): Das Anführungszeichen am Anfang des Feldes wird in dieser "
         "Zeile nicht geschlossen (ein Feld in Anführungszeichen darf keinen Zeilenumbruch enthalten)."},
        {"OZ;Kurztext;EP\n01.01.0010;\"12\" Rohr\";5\n", "Zeile 2, Spalte 2 (Kurztext): Hinter dem schließenden "
         "Anführungszeichen steht noch Text; ein Anführungszeichen im Text wird verdoppelt (\"\")."},
        {"OZ;Kurztext;EP\n01.01.0010;12\" Rohr;5\n", "Zeile 2, Spalte 2 (Kurztext): Anführungszeichen mitten im Feld: "
         "\"12\" Rohr\"; ein Feld mit Anführungszeichen steht ganz in Anführungszeichen, die inneren verdoppelt (\"\")."},
    };
    for (const auto& c : cases)
        ExpectRefused(c.Csv, c.Message);
    // Quoted fields with separators and doubled quotes are fine.
    auto doc = MakeSampleDoc(false);
    // A quoted OZ, a separator and doubled quotes inside a quoted field, and a space between the
    // closing quote and the separator are all accepted. A space there is not the text after a
    // closing quote that the third case refuses.
    ApplyPriceCsv(*doc, "OZ;Kurztext;EP\n\"01.01.0010\";\"Abtrag; \"\"Oberboden\"\"\" ;\"1.234,50\"\n");
    EXPECT_EQ(Find(*doc, u"01.01.0010").EP, 1234.5);
}

TEST(PriceCsv, ReadsGermanAndPlainNumbersAndRefusesAmbiguousOnes)
{
    // Dots count as thousands separators when a comma follows, or when more than one dot splits
    // groups of three. A euro sign or EUR and surrounding spaces are stripped. Up to 10 digits
    // before the decimal mark and three after it pass.
    const std::pair<const char*, double> accepted[] = {
        {"1.234,50", 1234.5}, {"1234,50", 1234.5}, {"1234", 1234}, {"12,5 €", 12.5}, {"12,5€", 12.5},
        {"EUR 7,25", 7.25}, {"1234.50", 1234.5}, {"0,125", 0.125}, {"1.234.567,891", 1234567.891},
        {"1.234.567", 1234567}, {"0", 0}, {"9999999999,999", 9999999999.999}, {" 3,5 ", 3.5},
    };
    for (const auto& [text, value] : accepted) {
        SCOPED_TRACE(text);
        // v starts at -1, a value no case expects, so a success that left v unset is caught.
        double v = -1;
        std::string why;
        EXPECT_TRUE(ParseCsvPrice(U(text), v, why)) << why;
        EXPECT_EQ(v, value);
    }
    const std::string howTo = " Schreiben Sie den Preis z. B. als 1234,50 oder 1.234,50 (oder 1234.50).";
    // A single dot followed by exactly three digits could be a thousands dot or a decimal point,
    // so it is refused and the message offers both readings, e.g. 5120 or 5,12. With four digits
    // after the dot, as in 12.3456, the dot is taken as a decimal point, and the value fails on
    // its decimals instead.
    const std::pair<const char*, std::string> refused[] = {
        {"5.120", "Der Preis \"5.120\" ist nicht eindeutig: 5120 oder 5,12? Schreiben Sie 5120 oder 5,12."},
        {"1.000", "Der Preis \"1.000\" ist nicht eindeutig: 1000 oder 1? Schreiben Sie 1000 oder 1."},
        {"1,234.50", "Der Preis \"1,234.50\" mischt Komma und Punkt (Punkt hinter dem Komma)." + howTo},
        {"12,5.0", "Der Preis \"12,5.0\" mischt Komma und Punkt (Punkt hinter dem Komma)." + howTo},
        {"1,234,567", "Der Preis \"1,234,567\" hat mehr als ein Komma." + howTo},
        {"1e3", "Der Preis \"1e3\" ist mit Exponent geschrieben; schreiben Sie ihn aus." + howTo},
        {"1e308", "Der Preis \"1e308\" ist mit Exponent geschrieben; schreiben Sie ihn aus." + howTo},
        {"1,5E2", "Der Preis \"1,5E2\" ist mit Exponent geschrieben; schreiben Sie ihn aus." + howTo},
        {"12,3456", "Der Preis \"12,3456\" hat mehr als drei Nachkommastellen; GAEB-Einheitspreise haben höchstens drei."},
        {"12.3456", "Der Preis \"12.3456\" hat mehr als drei Nachkommastellen; GAEB-Einheitspreise haben höchstens drei."},
        {"1.23,50", "Im Preis \"1.23,50\" stehen die Tausenderpunkte an falscher Stelle (richtig: 1.234.567,50)." + howTo},
        {"1234.567,5", "Im Preis \"1234.567,5\" stehen die Tausenderpunkte an falscher Stelle (richtig: 1.234.567,50)." + howTo},
        {"1.2.3", "Im Preis \"1.2.3\" stehen die Punkte an falscher Stelle (richtig: 1.234.567 oder 1.234.567,50)." + howTo},
        {",5", "Im Preis \",5\" fehlt die Ziffer vor dem Komma." + howTo},
        {"5,", "Im Preis \"5,\" fehlen die Ziffern nach dem Komma." + howTo},
        {"1 234,50", "Der Preis \"1 234,50\" hat Leerzeichen oder Apostrophe zwischen den Ziffern." + howTo},
        {"+5", "Der Preis \"+5\" hat ein Vorzeichen." + howTo},
        {"-5", "Der Preis \"-5\" ist negativ; ein Einheitspreis ist 0 oder größer."},
        {"€", "Der Preis \"€\" ist keine Zahl." + howTo},
        {"zehn", "Der Preis \"zehn\" ist keine Zahl." + howTo},
        {"12345678901", "Der Preis \"12345678901\" ist zu groß; ein Einheitspreis hat in GAEB höchstens 10 Stellen vor dem Komma."},
        {"99.999.999.999,00", "Der Preis \"99.999.999.999,00\" ist zu groß; ein Einheitspreis hat in GAEB höchstens 10 Stellen vor dem Komma."},
    };
    for (const auto& [text, message] : refused) {
        SCOPED_TRACE(text);
        double v = 0;
        std::string why;
        EXPECT_FALSE(ParseCsvPrice(U(text), v, why));
        EXPECT_EQ(why, message);
    }
}

TEST(PriceCsv, AllFaultsOfATableAreToldAtOnceUpToFiftyLines)
{
    auto doc = MakeSampleDoc(false);
    // Rows 2 to 4 are faulty and row 5 is valid. The message must begin with row 2, name rows 3
    // and 4, and not mention row 5.
    std::string csv = "OZ;EP\n01.01.0010;5.120\n01.01.0020;1e3\n01.01.0030;12,3456\n01.01.0040;2,5\n";
    try {
        ApplyPriceCsv(*doc, csv);
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Die Preisdatei enthält Fehler:\nZeile 2, Spalte 2 (EP): ", 0), 0u) << text;
        EXPECT_NE(text.find("\nZeile 3, Spalte 2 (EP): Der Preis \"1e3\""), std::string::npos) << text;
        EXPECT_NE(text.find("\nZeile 4, Spalte 2 (EP): Der Preis \"12,3456\""), std::string::npos) << text;
        EXPECT_EQ(text.find("Zeile 5"), std::string::npos);
    }
    // Row 5's valid price is not applied either.
    EXPECT_FALSE(doc->HasPrices());

    // Many faults: fifty lines and a count; long cells are cut.
    csv = "OZ;EP\n";
    // Sixty rows with unknown OZs of over 200 characters each exceed the limit. The message holds
    // the heading and 50 faults, and a closing count of 60 − 50 = 10 more. That makes 51 newlines:
    // one after the heading, 49 between faults and one before the count.
    for (int i = 0; i < 60; ++i)
        csv += "99." + std::to_string(i) + std::string(200, 'x') + ";1\n";
    try {
        ApplyPriceCsv(*doc, csv);
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        const std::string text = e.what();
        std::size_t lines = 0;
        for (char c : text)
            lines += c == '\n';
        EXPECT_EQ(lines, 51u);
        EXPECT_TRUE(text.ends_with("\n… und 10 weitere Fehler.")) << text.substr(text.size() - 80);
        // A long cell is cut to 40 characters, "99.0" and 36 x, followed by an ellipsis.
        EXPECT_NE(text.find("Die OZ \"99.0" + std::string(36, 'x') + "…\" gibt es im LV nicht."), std::string::npos);
    }
}

TEST(PriceCsv, OzThatASpreadsheetMadeANumberIsNotMatched)
{
    auto doc = MakeSampleDoc(false);
    try {
        // 1010010 is what remains of 01.01.0010 once a spreadsheet drops the dots and the leading
        // zero, and the message names 01.01.0010 as the one meant.
        ApplyPriceCsv(*doc, "OZ;EP\n1010010;5\n");
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        EXPECT_EQ(std::string(e.what()), "Die Preisdatei enthält Fehler:\nZeile 2, Spalte 1 (OZ): Die OZ \"1010010\" gibt "
            "es im LV nicht. Hat das Tabellenprogramm sie als Zahl gelesen (gemeint ist wohl \"01.01.0010\")? Dann die "
            "Spalte OZ beim Öffnen der CSV-Datei als Text einlesen lassen.");
    }
    EXPECT_FALSE(doc->HasPrices());
    // An OZ with letters cannot have been a number: no such hint.
    try {
        // There is no ADD_FAILURE here, so the test only checks that any message it gets lacks the
        // hint.
        ApplyPriceCsv(*doc, "OZ;EP\n01.01.0010B;5\n");
    } catch (const EGaebError& e) {
        EXPECT_EQ(std::string(e.what()).find("als Zahl"), std::string::npos);
    }
}

TEST(PriceCsv, CellsASpreadsheetWouldRunAsFormulasAreProtectedAndReadBack)
{
    // A cell whose text, after leading spaces, begins with =, +, -, @, a tab or a carriage return
    // gets a leading apostrophe. One that already begins with apostrophes before such a character
    // gets one more, so reading back drops exactly one. Text such as 'text, m=3 or an empty cell
    // stays as it is.
    const std::pair<const char*, const char*> cells[] = {
        {"=SUMME(A1:A9)", "'=SUMME(A1:A9)"}, {"+49 30 1234", "'+49 30 1234"}, {"-5", "'-5"},
        {"@HYPERLINK(x)", "'@HYPERLINK(x)"}, {"\tTab", "'\tTab"}, {"\rCR", "'\rCR"}, {"  =1+1", "'  =1+1"},
        {"'=x", "''=x"}, {"''=x", "'''=x"}, {"'text", "'text"}, {"Abtrag", "Abtrag"}, {"m=3", "m=3"}, {"", ""},
    };
    // Each pair is checked both ways: protecting the text gives the cell, and reading the cell
    // back gives the text.
    for (const auto& [text, cell] : cells) {
        SCOPED_TRACE(text);
        EXPECT_EQ(S8(ProtectCellText(U(text))), cell);
        EXPECT_EQ(S8(ProtectedCellText(U(cell))), text);
    }
    auto doc = MakeSampleDoc(false);
    TGaebItem& p = const_cast<TGaebItem&>(Find(*doc, u"01.01.0010"));
    p.OZ = u"-01.0010";
    p.Kurztext = u"=HYPERLINK(\"http://x\";\"Klick\")";
    p.ME = u"@m";
    const std::string csv = PriceCsvTemplate(*doc);
    // The row shows the OZ and the unit protected with an apostrophe. The Kurztext, which holds ;
    // and quotes, is protected too and also quoted with its quotes doubled, followed by the
    // quantity 120,500 and an empty EP.
    EXPECT_NE(csv.find("\r\n'-01.0010;\"'=HYPERLINK(\"\"http://x\"\";\"\"Klick\"\")\";120,500;'@m;\r\n"), std::string::npos) << csv;
    // The filled-in template finds the position by its original OZ.
    std::string filled = csv;
    // The search finds "'@m;\r\n". Skipping its 4 characters "'@m;" lands on the CRLF, whose 2
    // characters are replaced by the price 7,5 and a new CRLF.
    filled.replace(filled.find("'@m;\r\n") + 4, 2, "7,5\r\n");
    // The OZ cell reads '-01.0010 and must match the position's OZ -01.0010 once its apostrophe is
    // dropped.
    ApplyPriceCsv(*doc, filled);
    EXPECT_EQ(Find(*doc, u"-01.0010").EP, 7.5);
}

TEST(BidderIni, ReadsTheBidderSectionAndChecksTheName)
{
    std::string dir = MakeTempDir();
    std::string file = dir + "/bieter.ini";
    // The section and key names here differ in case from the expected [Bieter] and Name1, and the
    // spaces around = must be trimmed. Name2 under [Allgemein] belongs to another section and must
    // not be taken.
    std::ofstream(file) << "\xEF\xBB\xBF[Angebot]\r\nUStSatz=19\r\n[bieter]\r\nname1 = Müller Bau GmbH\r\nStrasse=Hauptstr. 1\r\n"
                           "PLZ=12345\r\nOrt=Musterstadt\r\n[Allgemein]\r\nName2=not this\r\n";
    TGaebDoc doc;
    doc.BieterName2 = u"old";
    ReadBidderIni(file, doc);
    EXPECT_EQ(S8(doc.BieterName1), "Müller Bau GmbH");
    // Name2 is absent from [Bieter], so the old value is cleared rather than kept.
    EXPECT_EQ(S8(doc.BieterName2), "");
    EXPECT_EQ(S8(doc.BieterStrasse), "Hauptstr. 1");
    EXPECT_EQ(S8(doc.BieterPLZ), "12345");
    EXPECT_EQ(S8(doc.BieterOrt), "Musterstadt");
    EXPECT_NO_THROW(CheckBidderForBid(doc));

    // A name of only spaces counts as missing.
    doc.BieterName1 = u"  ";
    try {
        CheckBidderForBid(doc);
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        EXPECT_EQ(std::string(e.what()), "Bitte geben Sie Ihre Firmendaten für die Angebotsdatei an.");
    }
    // A missing file throws EGaebError.
    EXPECT_THROW(ReadBidderIni(dir + "/missing.ini", doc), EGaebError);
}
TEST(BidderIni, EachFaultHasItsOwnMessageAndChangesNothing)
{
    const std::string dir = MakeTempDir();
    struct {
        const char* Name;
        const char* Content;
        std::string Message;
    } cases[] = {
        {"a.ini", "[Firma]\nName1=X\n", "\" hat keinen Abschnitt [Bieter] (mit den Schlüsseln Name1, Name2, Strasse, PLZ, Ort)."},
        {"b.ini", "[Bieter]\nOrt=Kassel\n", "\" nennt im Abschnitt [Bieter] keinen Firmennamen: der Schlüssel Name1 fehlt."},
        {"c.ini", "[Bieter]\nName1=\x01\x1b \nOrt=Kassel\n", "\" nennt im Abschnitt [Bieter] keinen Firmennamen: Name1 ist leer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir + "/" + c.Name;
        std::ofstream(file, std::ios::binary) << c.Content;
        TGaebDoc doc;
        // Each message begins with the quoted file path. The value alt set here must survive each
        // refusal, so a faulty file changes no field.
        doc.BieterOrt = u"alt";
        try {
            ReadBidderIni(file, doc);
            ADD_FAILURE() << "no error";
        } catch (const EGaebError& e) {
            EXPECT_EQ(std::string(e.what()), "Die Bieterdatei \"" + file + c.Message);
        }
        EXPECT_EQ(doc.BieterOrt, u"alt");
    }
    std::filesystem::remove_all(dir);
}

TEST(BidderIni, Windows1252FileAndControlCharacters)
{
    const std::string dir = MakeTempDir();
    const std::string file = dir + "/bieter.ini";
    // "Müller" in Windows-1252 is no valid UTF-8; a Windows editor saves it so.
    std::ofstream(file, std::ios::binary) << "[Bieter]\r\nName1=M\xFCller \x80 Bau\tGmbH\x07\r\nOrt=Gie\xDF" "en\r\n";
    TGaebDoc doc;
    ReadBidderIni(file, doc);
    EXPECT_EQ(S8(doc.BieterName1), "Müller € BauGmbH");
    EXPECT_EQ(S8(doc.BieterOrt), "Gießen");
    // Valid UTF-8 stays UTF-8; its C1 controls go as well.
    std::ofstream(file, std::ios::binary) << "[Bieter]\nName1=Müller\u0085 Bau\n";
    ReadBidderIni(file, doc);
    EXPECT_EQ(S8(doc.BieterName1), "Müller Bau");
    std::filesystem::remove_all(dir);
}


TEST(PriceCsv, TemplateReplacesTheFileInOneStepKeepingItsPermissions)
{
    const std::string dir = MakeTempDir();
    auto doc = MakeSampleDoc(false);
    const std::string file = dir + "/Preise.csv";
    std::ofstream(file) << "alt";
    // The existing file is readable and writable by its owner alone. After the template is
    // written, the content must match and these permissions must remain.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    WritePriceCsvTemplate(*doc, file);
    EXPECT_EQ(ReadTextFile(file), PriceCsvTemplate(*doc));
    EXPECT_EQ(std::filesystem::status(file).permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // mkfifo creates a named pipe, and writing the template onto it must throw EGaebError.
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0644), 0);
    EXPECT_THROW(WritePriceCsvTemplate(*doc, dir + "/pipe"), EGaebError);
    // Afterwards the directory holds only Preise.csv and the pipe, so the failed write leaves no
    // extra file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
    std::filesystem::remove_all(dir);
}
