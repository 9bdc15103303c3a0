/*
 * Writes whole reports to PDF files and checks them from outside. qpdf must find no structural
 * error, and pdftotext's output must contain the expected header, cover, item and summary texts on
 * every page. For unpriced tenders, form field names and the catalog's calculation order are read
 * straight from the file bytes; priced documents must produce no form at all. Other tests cover
 * oversized pictures, unwritable targets, and a save that replaces a file while keeping its
 * permissions. The fixture gives each test its own temporary directory and removes it afterwards.
 */
#include "pdf/GaebPdf.h"

#include "GaebPdfTestDocs.h"
#include "PdfFileCheck.h"
#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>
#include <sys/stat.h>

using namespace reporttest;

namespace {


// The sample tender with one more range of positions whose long texts fill several pages.
std::unique_ptr<TGaebDoc> LongTender()
{
    // Adds range 03 after the sample tender's ranges, with 40 positions from 03.0010 to 03.0400.
    // Position i has quantity i * 1.5, so 03.0400 has 60.
    auto d = SampleTender();
    TGaebItem* r3 = AddRange(*d, nullptr, u"03", u"Mauerarbeiten");
    for (int i = 1; i <= 40; ++i) {
        std::string n = std::to_string(i * 10);
        // The number is left-padded with zeros to four digits, so 10 gives 03.0010.
        std::u16string oz = u"03." + std::u16string(4 - n.size(), u'0') + std::u16string(n.begin(), n.end());
        TGaebItem* p = AddPos(*d, r3, oz, u"Mauerwerk Typ " + std::u16string(n.begin(), n.end()), i * 1.5, u"m2");
        p->Langtext = PlainTextToParas(u"Mauerwerk aus Kalksandstein, Rohdichteklasse 2,0, Druckfestigkeitsklasse 20, "
                                       u"in Normalmauerm\u00F6rtel der Gruppe IIa, einschlie\u00DFlich aller Ecken, "
                                       u"Anschl\u00FCsse und Aussparungen.\n\tWanddicke 24 cm.");
    }
    return d;
}

struct TReportFileFixture : ::testing::Test {
    std::string Dir;

    void SetUp() override
    {
        // Write runs both tools, so without them the test is skipped before any directory is made.
        if (!ToolAvailable("qpdf") || !ToolAvailable("pdftotext"))
            GTEST_SKIP() << "qpdf or poppler-utils missing";
        Dir = MakeTempDir();
    }
    void TearDown() override
    {
        // Dir stays empty when SetUp skipped, so nothing is removed in that case.
        if (!Dir.empty())
            std::filesystem::remove_all(Dir);
    }

    // Writes the report and checks it with qpdf; returns the file's bytes and its text.
    std::string Write(const TGaebDoc& D, bool Formular, std::string& Text)
    {
        const std::string file = Dir + "/report.pdf";
        // Every report goes to the same file name in Dir, so a second call within one test
        // overwrites the first.
        CreateLvPdf(D, file, u"tender.P83", Formular, 19, reporttest::ReportStamp);
        std::string out;
        // stderr is redirected into out so a failure shows the tool's messages. Both the exit
        // status and the success line must match.
        EXPECT_EQ(RunCommand("qpdf --check '" + file + "' 2>&1", out), 0) << out;
        EXPECT_NE(out.find("No syntax or stream encoding errors found"), std::string::npos) << out;
        // -layout keeps each row's columns on one line, which the quantity-and-unit check relies
        // on. The text goes to stdout and into Text.
        EXPECT_EQ(RunCommand("pdftotext -layout -enc UTF-8 '" + file + "' - 2>&1", Text), 0) << Text;
        return ReadWholeFile(file);
    }
};

using ReportFile = TReportFileFixture;

std::vector<std::string> Pages(const std::string& Text)
{
    // Splits the text at form feeds, which pdftotext writes after each page. Any text after the
    // last form feed is not returned.
    std::vector<std::string> pages;
    std::size_t start = 0, ff;
    while ((ff = Text.find('\f', start)) != std::string::npos) {
        pages.push_back(Text.substr(start, ff - start));
        start = ff + 1;
    }
    return pages;
}

void ExpectContains(const std::string& Text, const std::vector<std::string>& Parts)
{
    for (const std::string& p : Parts)
        EXPECT_NE(Text.find(p), std::string::npos) << "missing: " << p;
}

// Field names in the order of the catalog's calculation order.
std::vector<std::string> CalculationOrder(const std::string& Pdf)
{
    std::map<std::string, std::string> nameOf; // object number -> field name
    // Matches the object header of each text-field widget up to its /T name, written on one line.
    std::regex widget(R"((\d+) 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Tx /T \(([^)]*)\))");
    for (auto it = std::sregex_iterator(Pdf.begin(), Pdf.end(), widget); it != std::sregex_iterator(); ++it)
        nameOf[(*it)[1]] = (*it)[2];
    std::vector<std::string> order;
    std::size_t co = Pdf.find("/CO [");
    if (co == std::string::npos)
        return order;
    // The /CO array is taken from just after "/CO [" to the first closing bracket.
    std::string list = Pdf.substr(co + 5, Pdf.find(']', co) - co - 5);
    std::regex ref(R"((\d+) 0 R)");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), ref); it != std::sregex_iterator(); ++it)
        order.push_back(nameOf[(*it)[1]]);
    return order;
}

TEST_F(ReportFile, UnpricedTenderIsABidForm)
{
    auto d = LongTender();
    std::string text;
    const std::string pdf = Write(*d, true, text);
    std::vector<std::string> pages = Pages(text);
    ASSERT_GE(pages.size(), 4u);
    // Header and footer lines, including the page count, must appear on every page, not just the
    // first.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectContains(pages[i], {"Seite " + std::to_string(i + 1) + " von " + std::to_string(pages.size()),
                                     "tender.P83", "erstellt am 05.03.2026 mit Brisolt der Velmarc GmbH",
                                     "Neubau Kindergarten Sonnenhof", "LV LV 3 \u2013 Rohbauarbeiten",
                                     "Angebotsaufforderung (DA 83)", "Stand: 01.03.2026", "Leistungsbeschreibung",
                                     "EP [EUR]", "GP [EUR]"});
    }
    // The cover page holds the project, the client's address, the tender data and the preliminary
    // remarks.
    ExpectContains(pages[0], {"Leistungsverzeichnis", "Projekt", "Neubau Kindergarten Sonnenhof (P-17)",
                                 "Auftraggeber", "Gemeinde Talheim", "Hauptstra\u00DFe 1", "74388 Talheim",
                                 "Vergabenummer", "V-2026-041", "W\u00E4hrung", "EUR", "Datenformat",
                                 "GAEB 2000, DA 83 \u2013 Angebotsaufforderung", "Erstellt mit", "Tendix 4.2",
                                 "Quelldatei", "Vorbemerkungen", "Alle Preise sind Festpreise."});
    // Quantities print with three decimals, and units print with superscripts, so m2 becomes m².
    // Quantity 1.5 * 40 gives 60,000 for 03.0400.
    ExpectContains(text, {"01.01.0010", "Oberboden abtragen", "120,500", "m\u00B2", "01.01.0020",
                             "Baugrube ausheben", "340,000", "m\u00B3", "Hinweis zum Aushub", "01.02.0010",
                             "01.02.0020", "Wahlposition (Gruppe 1)", "nur EP", "02.0010", "02.0020", "psch",
                             "Summe 01.01 Aushub", "Summe 01 Erdarbeiten", "03.0400", "Mauerwerk Typ 400",
                             "60,000", "Zusammenstellung", "Gesamtsumme netto", "zzgl. Umsatzsteuer", "19 %",
                             "Gesamtsumme brutto", "Ort, Datum", "Unterschrift / Firmenstempel des Bieters"});
    // The long text of 01.01.0010 begins with its short text, so a second search, starting after
    // the first hit, must find nothing.
    EXPECT_EQ(text.find("Oberboden abtragen", text.find("Oberboden abtragen") + 1), std::string::npos)
        << "the repeated first paragraph of the long text is printed once";

    ASSERT_NE(pdf.find("/AcroForm"), std::string::npos);
    // Unit-price and total fields count positions in document order. EP_4 is the excluded
    // 01.02.0020, which gets a unit-price field but no total field.
    for (const char* name : {"EP_1", "GP_1", "EP_4", "Summe_1", "Summe_5", "Z_Summe_3", "Netto", "USt_Satz", "USt",
             "Brutto", "Ort_Datum"})
        EXPECT_NE(pdf.find(std::string("/T (") + name + ")"), std::string::npos) << name;
    EXPECT_EQ(pdf.find("/T (GP_4)"), std::string::npos) << "an excluded position has no total field";
    // The VAT-rate field is a widget with a rectangle, preset to 19 from the rate passed to
    // CreateLvPdf.
    EXPECT_NE(pdf.find("/T (USt_Satz) /Rect"), std::string::npos);
    EXPECT_NE(pdf.find("/V (19)"), std::string::npos);

    // The expected order implies that range totals are numbered as the ranges close: 01.01 is 1,
    // 01.02 is 2, 01 is 3, 02 is 4 and 03 is 5. Each total follows its last contribution, and
    // positions 4 (excluded) and 6 (no quantity) do not appear.
    std::vector<std::string> order = CalculationOrder(pdf);
    ASSERT_GE(order.size(), 10u);
    const std::vector<std::string> head = {"GP_1", "GP_2", "Summe_1", "GP_3", "Summe_2", "Summe_3", "GP_5",
        "Summe_4", "GP_7"};
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 9), head);
    // The summary lists ranges in document order with 01 first, hence Z_Summe_3 before Z_Summe_1.
    // Net, VAT and gross come last, each after the field it is computed from.
    const std::vector<std::string> tail = {"Z_Summe_3", "Z_Summe_1", "Z_Summe_2", "Z_Summe_4", "Z_Summe_5", "Netto",
        "USt", "Brutto"};
    EXPECT_EQ(std::vector<std::string>(order.end() - 8, order.end()), tail);
}

TEST_F(ReportFile, PricedLvHasNoFormAndEndsWithGrossTotal)
{
    auto d = SampleTender();
    int i = 0;
    // Prices every position in the tree, recursing into children; the i-th position gets a unit
    // price of 1000.5 + i.
    std::function<void(std::vector<std::unique_ptr<TGaebItem>>&)> price = [&](auto& items) {
        for (auto& it : items) {
            if (it->Kind == gkPosition) {
                it->HasEP = true;
                it->EP = 1000.5 + ++i;
            }
            price(it->Children);
        }
    };
    price(d->Items);
    std::string text;
    const std::string pdf = Write(*d, true, text);
    EXPECT_EQ(pdf.find("/AcroForm"), std::string::npos);
    EXPECT_EQ(pdf.find("/Annot"), std::string::npos);
    // VAT is rounded the way a position total is, and gross is net plus that rounded VAT.
    const double vat = RoundPosTotal(d->Total() * 19 / 100);
    // 1.001,50 is the first unit price, and 120.680,75 is 120.5 m2 times 1,001.50.
    ExpectContains(text, {"1.001,50", "120.680,75", "Summe 01 Erdarbeiten", "Gesamtsumme netto",
                             S8(FormatMoney(d->Total())), "zzgl. USt 19 %", S8(FormatMoney(vat)),
                             "Gesamtsumme brutto", S8(FormatMoney(d->Total() + vat))});
    // Without a form, no signature block is printed.
    EXPECT_EQ(text.find("Ort, Datum"), std::string::npos);
}

// A quantity followed, after blanks, by its unit somewhere in the text.
void ExpectQuantity(const std::string& Text, const std::string& Qty, const std::string& Unit)
{
    // Tries every occurrence of the quantity, because the same number may appear elsewhere without
    // the unit.
    for (std::size_t at = Text.find(Qty); at != std::string::npos; at = Text.find(Qty, at + 1)) {
        // Only blanks may lie between quantity and unit; with -layout these are the column
        // padding.
        std::size_t u = Text.find_first_not_of(' ', at + Qty.size());
        if (u != std::string::npos && Text.compare(u, Unit.size(), Unit) == 0)
            return;
    }
    ADD_FAILURE() << "missing: " << Qty << " " << Unit;
}

// Walks the LV in document order.
void ForEachItem(const std::vector<std::unique_ptr<TGaebItem>>& Items, const std::function<void(TGaebItem&)>& F)
{
    for (const auto& it : Items) {
        // Visits a parent before its children, so counting positions in visit order gives the
        // numbering the field names are expected to use.
        F(*it);
        ForEachItem(it->Children, F);
    }
}

// The first printed line of a text in the text column, as the report wraps it.
std::string FirstLine(TReport& R, const std::u16string& Text, TRunStyle Style)
{
    TLines lines;
    std::u16string oz;
    // TextToLines wraps the text as the report does. Only the first line is compared, because
    // later lines depend on where the text column breaks.
    R.TextToLines(Text, Style, 100, 450, 9, lines, oz);
    return S8(Trim(LineText(lines[0])));
}

TEST_F(ReportFile, SampleTenders)
{
    // Sample tenders are optional; the test is skipped when the directory holds none.
    const std::vector<std::string> samples = FilesWithExtensions(BRISOLT_SAMPLES_DIR, {"p83", "x83"});
    if (samples.empty())
        GTEST_SKIP() << "no sample tenders";
    for (const std::string& file : samples) {
        SCOPED_TRACE(file);
        auto d = LoadGaebFile(file);
        // Tenders must come unpriced so that the report becomes a bid form.
        ASSERT_FALSE(d->HasPrices()) << "a tender carries no prices";
        std::string text;
        const std::string pdf = Write(*d, true, text);
        std::vector<std::string> pages = Pages(text);
        ASSERT_GE(pages.size(), 2u);
        for (std::size_t i = 0; i < pages.size(); ++i)
            ExpectContains(pages[i], {"Seite " + std::to_string(i + 1) + " von " + std::to_string(pages.size())});
        ExpectContains(pages[0], {"Leistungsverzeichnis", "Projekt", S8(d->PrjBez), "Quelldatei", "tender.P83"});
        if (!d->AGAdresse.empty())
            ExpectContains(pages[0], {"Auftraggeber", S8(d->AGAdresse[0])});

        // probe is only used to wrap short texts and is never laid out.
        TReport probe(*d, u"", false, reporttest::ReportStamp);
        std::vector<std::string> fields;
        int positions = 0, ranges = 0;
        ForEachItem(d->Items, [&](TGaebItem& it) {
            if (!it.OZ.empty())
                ExpectContains(text, {S8(it.OZ)});
            if (!it.Kurztext.empty())
                ExpectContains(text, {FirstLine(probe, it.Kurztext, TRunStyle{rsBold})});
            if (it.Kind == gkPosition) {
                ++positions;
                fields.push_back("EP_" + std::to_string(positions));
                // An excluded position gets no total field, as in the generated tender.
                if (!it.Excluded)
                    fields.push_back("GP_" + std::to_string(positions));
                if (it.HasMenge)
                    ExpectQuantity(text, S8(FormatQty(it.Menge)), S8(UnitText(it.ME)));
            } else if (it.Kind == gkBereich) {
                ++ranges;
                // Only the set of names is checked. Numbering ranges in document order here
                // therefore yields the same names as the report's closing order.
                fields.push_back("Summe_" + std::to_string(ranges));
                fields.push_back("Z_Summe_" + std::to_string(ranges));
            }
        });
        // These fields appear once in every bid form, whatever the LV holds.
        for (const char* fixed : {"Netto", "USt_Satz", "USt", "Brutto", "Ort_Datum"})
            fields.push_back(fixed);
        ASSERT_NE(pdf.find("/AcroForm"), std::string::npos);
        for (const std::string& f : fields)
            EXPECT_NE(pdf.find("/T (" + f + ")"), std::string::npos) << f;

        // Priced, the same LV has no form at all.
        ForEachItem(d->Items, [](TGaebItem& it) {
            // Pricing every position in place turns the same document into a priced LV for the
            // second write.
            if (it.Kind == gkPosition) {
                it.HasEP = true;
                it.EP = 10;
            }
        });
        // Write reuses report.pdf and refills text, so the checks below see only the priced
        // report.
        const std::string priced = Write(*d, true, text);
        EXPECT_EQ(priced.find("/AcroForm"), std::string::npos);
        ExpectContains(text, {"Gesamtsumme netto", S8(FormatMoney(d->Total()))});
    }
}

TEST_F(ReportFile, PictureAboveThePixelLimitIsAPlaceholderAndAWarning)
{
    auto d = SampleTender();
    // Items[1] is range 02; its first child is position 02.0010, the one named in the warning.
    TGaebItem* p = d->Items[1]->Children[0].get();
    // Adds a 1-bit gray PNG of 7072 x 7071 pixels, above the pixel limit, followed by a small
    // picture that stays below it.
    p->Langtext.Edit().push_back(ImagePara(MakePng(0, 1, 7'072, 7'071, false)));
    p->Langtext.Edit().push_back(ImagePara(MakeGrayPng(40, 30)));
    const std::string file = Dir + "/report.pdf";
    // The list already holds one entry. CreateLvPdf must append its warning after that entry
    // rather than replace the list.
    std::vector<std::u16string> warnings = {u"aus dem Laden"};
    CreateLvPdf(*d, file, u"tender.P83", true, 19, reporttest::ReportStamp, &warnings);
    ASSERT_EQ(warnings.size(), 2u) << "appended to what the caller had";
    // rfind at position 0 tests that the warning starts with the position and the pixel size.
    EXPECT_EQ(S8(warnings[1]).rfind("Position 02.0010: Ein Bild mit 7072 × 7071 Pixeln ist zu groß", 0), 0u);
    std::string out, text;
    EXPECT_EQ(RunCommand("qpdf --check '" + file + "' 2>&1", out), 0) << out;
    ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 '" + file + "' - 2>&1", text), 0) << text;
    EXPECT_NE(text.find("Bild zu groß"), std::string::npos) << text;
    const std::string pdf = ReadWholeFile(file);
    // Exactly one image object may exist, because the big picture is drawn as placeholder text
    // instead.
    const std::size_t image = pdf.find("/Subtype /Image");
    EXPECT_NE(image, std::string::npos) << "the small picture is embedded";
    EXPECT_EQ(pdf.find("/Subtype /Image", image + 1), std::string::npos) << "and only that one";
}

TEST_F(ReportFile, UnwritableTargetRaisesAndLeavesNoFile)
{
    TGaebDoc d;
    // The parent directory does not exist, so opening the target fails.
    const std::string file = Dir + "/missing/report.pdf";
    EXPECT_THROW(CreateLvPdf(d, file, u"x.P83", true, 19, reporttest::ReportStamp), EGaebError);
    // No partial file may be left at the target.
    EXPECT_FALSE(FileExists(file));
}

TEST(ReportSave, ReplacesTheFileInOneStepKeepingItsPermissions)
{
    const std::string dir = MakeTempDir();
    TGaebDoc d;
    const std::string file = dir + "/LV.pdf";
    WriteWholeFile(file, "alt");
    // Owner read and write only, to check that replacing the file keeps exactly these bits.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    CreateLvPdf(d, file, u"x.P83", false, 19, reporttest::ReportStamp);
    // The old content is gone, and the file starts with the PDF header.
    EXPECT_EQ(ReadWholeFile(file).substr(0, 8), "%PDF-1.4");
    EXPECT_EQ(std::filesystem::status(file).permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A named pipe as the target must make CreateLvPdf raise EGaebError.
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0644), 0);
    EXPECT_THROW(CreateLvPdf(d, dir + "/pipe", u"x.P83", false, 19, reporttest::ReportStamp), EGaebError);
    // Only LV.pdf and the pipe remain, so a failed save leaves no other file beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
    // This test does not use the fixture, so it removes its directory itself.
    std::filesystem::remove_all(dir);
}

} // namespace
