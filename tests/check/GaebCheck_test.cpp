/*
 * Tests the GAEB checker. CheckGaebFile reads a file and returns findings, each with severity,
 * area, OZ, line and text. CheckDocument checks an LV in memory. CheckBidExport writes a bid from
 * an LV, reads it back and checks it against that LV. TCheckOptions carries the target format, an
 * optional tender to compare with and a schema folder. Tests that need the shared schemas or
 * corpus skip when these are absent. Has finds a finding by severity, area, exact OZ and a text
 * fragment. Dump renders the report for failure messages.
 */
#include "check/GaebCheck.h"

#include "model/BidderEntries.h"
#include "check/XsdCheck.h"
#include "model/GaebError.h"
#include "model/GaebModel.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::string Check(const std::string& Name)
{
    return FixturePath("check/" + Name);
}

std::string Xsd()
{
    return SharedPath("gaeb-xsd");
}

std::string Dump(const TFindings& Findings)
{
    return S8(FindingsReport(Findings));
}

// The OZ must match exactly. u"" matches only findings for the file as a whole.
bool Has(const TFindings& Findings, TSeverity S, TCheckArea A, const std::u16string& OZ, const std::string& Fragment)
{
    return std::any_of(Findings.begin(), Findings.end(), [&](const TFinding& f) {
        return f.Severity == S && f.Area == A && f.OZ == OZ && S8(f.Text).find(Fragment) != std::string::npos;
    });
}

// Sets 12.5 on each position at any depth. Titles get no price, but their children are visited.
void PriceEveryPosition(std::vector<std::unique_ptr<TGaebItem>>& Items)
{
    for (auto& item : Items) {
        if (item->Kind == gkPosition)
            item->SetEP(12.5);
        PriceEveryPosition(item->Children);
    }
}

} // namespace

// Each check is set off by a small file written for it; sauber.X83 and its
// bid sauber.X84 set off none.
TEST(GaebCheck, EachCheckHasAFileThatTriggersIt)
{
    struct {
        const char* File;
        const char* Tender; // "" for none
        TGaebFileFormat Target;
        TSeverity Severity;
        TCheckArea Area;
        const char16_t* OZ;
        const char* Fragment;
    } cases[] = {
        // Format limits.
        {"format.X84", "", gfUnknown, TSeverity::Fehler, TCheckArea::Format, u"01.0010", "Die Menge hat 9 Stellen vor dem Komma; GAEB erlaubt höchstens 8."},
        {"format.X84", "", gfUnknown, TSeverity::Fehler, TCheckArea::Format, u"01.0020", "Der Einheitspreis hat 11 Stellen"},
        {"format.X84", "", gfUnknown, TSeverity::Fehler, TCheckArea::Format, u"01.0020", "Der Gesamtbetrag hat 12 Stellen"},
        {"format.X84", "", gfUnknown, TSeverity::Warnung, TCheckArea::Format, u"01.0030", "Der Einheitspreis hat mehr als 3 Nachkommastellen und wird gerundet geschrieben (185,123)."},
        {"format.X83", "", gfUnknown, TSeverity::Warnung, TCheckArea::Format, u"01.0010", "Die Menge hat mehr als 3 Nachkommastellen"},
        {"format.X83", "", gfUnknown, TSeverity::Fehler, TCheckArea::Format, u"01.0010", "Die Einheit „Stueck“ ist länger als 4 Zeichen."},
        {"format.X83", "", gfUnknown, TSeverity::Warnung, TCheckArea::Format, u"01.12345", "ist länger, als die OZ-Maske erlaubt (4 Stellen)"},
        {"format.X83", "", gfUnknown, TSeverity::Fehler, TCheckArea::Format, u"01.A-1", "ist in GAEB DA XML nicht erlaubt"},
        {"zeichen.X83", "", gfP2000, TSeverity::Warnung, TCheckArea::Format, u"01.0010", "Kurztext: „✓“ kann eine GAEB-2000-Datei nicht darstellen"},
        // Content.
        {"inhalt.X84", "", gfUnknown, TSeverity::Warnung, TCheckArea::Inhalt, u"01.0010", "Die Position hat keinen Einheitspreis."},
        {"inhalt.X84", "", gfUnknown, TSeverity::Warnung, TCheckArea::Inhalt, u"01.0020", "Der Einheitspreis ist 0."},
        {"inhalt.X84", "", gfUnknown, TSeverity::Warnung, TCheckArea::Inhalt, u"01.0030", "Der Einheitspreis ist negativ (-5,00)."},
        {"inhalt.X84", "", gfUnknown, TSeverity::Fehler, TCheckArea::Inhalt, u"01.0040", "Die OZ kommt 2-mal vor"},
        {"inhalt.X84", "", gfUnknown, TSeverity::Warnung, TCheckArea::Inhalt, u"01.0050", "Der Gesamtbetrag der Datei (31,00) weicht von Menge × Einheitspreis ab (30,00)."},
        {"inhalt.X84", "", gfUnknown, TSeverity::Warnung, TCheckArea::Inhalt, u"01", "Die Summe des Bereichs in der Datei (999,00) weicht von der Summe ihrer Positionen ab (29,00)."},
        {"inhalt.X84", "", gfUnknown, TSeverity::Warnung, TCheckArea::Inhalt, u"", "Die Gesamtsumme des LV in der Datei (999,00)"},
        {"inhalt.X84", "", gfUnknown, TSeverity::Warnung, TCheckArea::Inhalt, u"01.0060", "Die Grundposition der Gruppe 1 hat keinen Einheitspreis, eine Wahlposition der Gruppe aber schon"},
        {"inhalt.X84", "", gfUnknown, TSeverity::Hinweis, TCheckArea::Inhalt, u"01.0080", "Bedarfsposition mit GB: zählt zur Angebotssumme."},
        {"inhalt.X84", "", gfUnknown, TSeverity::Hinweis, TCheckArea::Inhalt, u"01.0090", "Bedarfsposition ohne GB: zählt nicht zur Angebotssumme."},
        {"inhalt.X84", "", gfUnknown, TSeverity::Warnung, TCheckArea::Inhalt, u"01.0090", "Die Position zählt nicht zur Summe, die Datei gibt ihr aber einen Gesamtbetrag (4,00)."},
        {"abgebrochen.P83", "", gfUnknown, TSeverity::Warnung, TCheckArea::Lesen, u"", "Die Datei ist unvollständig"},
        // Phase.
        {"phase_preise.X83", "", gfUnknown, TSeverity::Fehler, TCheckArea::Phase, u"", "Eine Angebotsaufforderung (DA 83) enthält Preise"},
        {"phase_leer.X84", "", gfUnknown, TSeverity::Fehler, TCheckArea::Phase, u"", "Das Angebot (DA 84) enthält keinen einzigen Preis."},
        {"phase_leer.X84", "", gfUnknown, TSeverity::Fehler, TCheckArea::Phase, u"", "Das Angebot (DA 84) nennt keinen Bieter"},
        // The bid against its tender.
        {"abweichend.X84", "sauber.X83", gfUnknown, TSeverity::Fehler, TCheckArea::Ausschreibung, u"01.0040", "Im Angebot, aber nicht in der Ausschreibung"},
        {"abweichend.X84", "sauber.X83", gfUnknown, TSeverity::Fehler, TCheckArea::Ausschreibung, u"01.0020", "Fehlt im Angebot"},
        {"abweichend.X84", "sauber.X83", gfUnknown, TSeverity::Fehler, TCheckArea::Ausschreibung, u"01.0010", "Die Reihenfolge weicht von der Ausschreibung ab"},
        {"abweichend.X84", "sauber.X83", gfUnknown, TSeverity::Fehler, TCheckArea::Ausschreibung, u"01.0010", "Die Menge weicht ab: im Angebot 125, in der Ausschreibung 120."},
    };
    // Each row is checked on its own, so one file can appear in several rows, one per expected
    // finding.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + ": " + c.Fragment);
        std::unique_ptr<TGaebDoc> tender;
        TCheckOptions options;
        options.Target = c.Target;
        // The first character is tested, so "" means that no tender is compared.
        if (*c.Tender) {
            tender = LoadGaebFile(Check(c.Tender));
            // Options hold only a raw pointer. The tender, owned by the loop body, outlives the
            // check within the same pass.
            options.Tender = tender.get();
        }
        const TFindings findings = CheckGaebFile(Check(c.File), options);
        EXPECT_TRUE(Has(findings, c.Severity, c.Area, c.OZ, c.Fragment)) << Dump(findings);
    }
}

TEST(GaebCheck, CleanTenderAndItsBidGiveNoFinding)
{
    std::unique_ptr<TGaebDoc> tender = LoadGaebFile(Check("sauber.X83"));
    // Unknown, GAEB 2000 and XML targets must all give an empty report.
    for (TGaebFileFormat target : {gfUnknown, gfP2000, gfXml}) {
        TCheckOptions options;
        options.Target = target;
        // Without the shared schemas the folder is left empty, and the report must still be empty.
        options.XsdDir = SharedAvailable("gaeb-xsd") ? Xsd() : std::string();
        EXPECT_EQ(Dump(CheckGaebFile(Check("sauber.X83"), options)), "Keine Beanstandungen.\n") << target;
        // The tender is set only after the tender's own check, so the bid is compared against it.
        options.Tender = tender.get();
        EXPECT_EQ(Dump(CheckGaebFile(Check("sauber.X84"), options)), "Keine Beanstandungen.\n") << target;
    }
}

// A bid checked before the export: written, read back and held against the
// LV it was written from. Its own Fehler (no bidder) stay Fehler.
TEST(GaebCheck, BidExportOfTheCleanTenderIsCleanInBothFormats)
{
    std::unique_ptr<TGaebDoc> doc = LoadGaebFile(Check("sauber.X83"));
    PriceEveryPosition(doc->Items);
    TCheckOptions options;
    options.XsdDir = SharedAvailable("gaeb-xsd") ? Xsd() : std::string();
    const TDateTime stamp{2026, 12, 13, 10, 30, 0};
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml);
        // The only finding is the missing bidder.
        TFindings findings = CheckBidExport(*doc, xml, options, stamp);
        ASSERT_EQ(findings.size(), 1u) << Dump(findings);
        EXPECT_TRUE(Has(findings, TSeverity::Fehler, TCheckArea::Phase, u"", "nennt keinen Bieter"));
        // Naming the bidder clears that finding.
        doc->BieterName1 = u"Bau GmbH";
        doc->BieterOrt = u"Musterstadt";
        EXPECT_EQ(Dump(CheckBidExport(*doc, xml, options, stamp)), "Keine Beanstandungen.\n");
        // The name is cleared again, so the next format starts from the same state.
        doc->BieterName1.clear();
    }
}

TEST(GaebCheck, SchemaErrorsCarryTheirLineAndThePositionsOZ)
{
    if (!SharedAvailable("gaeb-xsd"))
        GTEST_SKIP() << "no schemas";
    TCheckOptions options;
    options.XsdDir = Xsd();
    TFindings findings = CheckGaebFile(Check("schema_fehler.X83"), options);
    std::vector<std::pair<int, std::u16string>> where;
    for (const TFinding& f : findings) {
        EXPECT_EQ(f.Area, TCheckArea::Schema);
        EXPECT_EQ(f.Severity, TSeverity::Fehler);
        EXPECT_TRUE(f.Text.starts_with(u"Schemafehler in <")) << S8(f.Text);
        // The GAEB namespace is left out of the sentence.
        EXPECT_EQ(S8(f.Text).find("gaeb.de"), std::string::npos) << S8(f.Text);
        where.emplace_back(f.Line, f.OZ);
    }
    // Each finding carries the file line it was found on. The error outside any position has no
    // OZ, and the others carry the OZ of the position they sit in.
    EXPECT_EQ(where, (std::vector<std::pair<int, std::u16string>>{{25, u""}, {57, u"01.0020"}, {66, u"01.0030"}}));
    ASSERT_EQ(findings.size(), 3u);
    // The sentence names the element and the elements expected in its place.
    EXPECT_EQ(S8(findings[1].Text), "Schemafehler in <OutlineText>: Das Element steht hier nicht an seinem Platz; erwartet: "
                                    "ComplTSA, ComplTSB, DetailTxt.");
}

TEST(GaebCheck, SchemaIsFoundInTheFolderOrItsVersionSubfolder)
{
    const std::string dir = MakeTempDir();
    std::filesystem::create_directories(dir + "/3.3");
    // The files only need to be present with the expected names. Their content is not a real
    // schema.
    std::ofstream(dir + "/3.3/GAEB_DA_XML_84_3.3_2021-05.xsd") << "<x/>";
    std::ofstream(dir + "/GAEB_DA_XML_83_3.2_2013-10.xsd") << "<x/>";
    // The DA84 3.3 schema is found in a subfolder named after the version, and the DA83 3.2 schema
    // directly in the folder.
    EXPECT_EQ(SchemaFileFor(u"http://www.gaeb.de/GAEB_DA_XML/DA84/3.3", dir), dir + "/3.3/GAEB_DA_XML_84_3.3_2021-05.xsd");
    EXPECT_EQ(SchemaFileFor(u"http://www.gaeb.de/GAEB_DA_XML/DA83/3.2", dir), dir + "/GAEB_DA_XML_83_3.2_2013-10.xsd");
    // For a phase or namespace with no matching file, the result is an empty path.
    EXPECT_EQ(SchemaFileFor(u"http://www.gaeb.de/GAEB_DA_XML/DA85/3.3", dir), "");
    EXPECT_EQ(SchemaFileFor(u"http://www.gaeb.de/GAEB_DA_XML/200407", dir), "");
    // A schema that does not load is told, not fatal.
    const TFindings f = CheckXmlSchema("<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA84/3.3\"/>", dir, nullptr);
    ASSERT_EQ(f.size(), 1u) << Dump(f);
    EXPECT_EQ(f[0].Severity, TSeverity::Warnung);
    // GAEB 2000 has no schema.
    TCheckOptions options;
    options.XsdDir = dir;
    // A GAEB 2000 file with a schema folder set still gets only a Hinweis.
    EXPECT_TRUE(Has(CheckGaebFile(Check("abgebrochen.P83"), options), TSeverity::Hinweis, TCheckArea::Schema, u"",
        "Schemas gibt es nur für GAEB DA XML"));
}

// Files of other programs: every one is checked without a crash; the report
// of two of them is held in golden files. BRISOLT_UPDATE_GOLDEN=1 rewrites them.
TEST(GaebCheck, EveryCorpusFileIsChecked)
{
    if (!SharedAvailable("gaeb-corpus") || !SharedAvailable("gaeb-xsd"))
        GTEST_SKIP() << "no corpus";
    TCheckOptions options;
    options.XsdDir = Xsd();
    int checked = 0;
    // Every GAEB phase extension in both formats, plus plain .xml.
    for (const std::string& file : FilesWithExtensions(SharedPath("gaeb-corpus"),
             {"p81", "p82", "p83", "p84", "p85", "p86", "x81", "x82", "x83", "x84", "x85", "x86", "x87", "x89", "xml"})) {
        SCOPED_TRACE(file);
        try {
            CheckGaebFile(file, options);
            ++checked;
        } catch (const EGaebError&) {
            // Refused files (GAEB 90, not GAEB at all) are the reader's to tell.
        }
    }
    // More than 30 corpus files must have been read and checked.
    EXPECT_GT(checked, 30);

    // Only the presence of the variable counts, not its value.
    const bool update = std::getenv("BRISOLT_UPDATE_GOLDEN") != nullptr;
    const std::pair<const char*, const char*> golden[] = {
        {"bambamboole+gaeb-php/tests/fixtures/nonconforming.x83", "check_nonconforming.txt"},
        {"meindonut+gaeb-parser/tests/official_tests_gaeb_da_xml_3_3/bauausfuehrung/"
         "BVBS_Pruefdatei GAEB DA XML 3.3 - Bauausfuehrung - V 11 06 2021.x84",
         "check_bauausfuehrung.txt"},
    };
    for (const auto& [corpusFile, goldenFile] : golden) {
        SCOPED_TRACE(corpusFile);
        TFindings findings = CheckGaebFile(SharedPath(std::string("gaeb-corpus/") + corpusFile), options);
        // The findings are sorted before dumping, so the report is compared in severity order.
        SortBySeverity(findings);
        const std::string report = Dump(findings);
        const std::string path = FixturePath(std::string("golden/") + goldenFile);
        // When updating, the golden file is rewritten first, so the comparison below passes on
        // that run.
        if (update)
            std::ofstream(path, std::ios::binary) << report;
        EXPECT_EQ(report, ReadTextFile(path));
    }
}

// The bids this program writes from the tenders of the corpus check clean:
// against the schema and against their tender, in both formats.
TEST(GaebCheck, BidsWrittenFromCorpusTendersCheckClean)
{
    if (!SharedAvailable("gaeb-corpus") || !SharedAvailable("gaeb-xsd"))
        GTEST_SKIP() << "no corpus";
    TCheckOptions options;
    options.XsdDir = Xsd();
    const TDateTime stamp{2026, 12, 13, 10, 30, 0};
    int tenders = 0;
    // Only tenders (phase 83) in either format are turned into bids.
    for (const std::string& file : FilesWithExtensions(SharedPath("gaeb-corpus"), {"p83", "x83"})) {
        std::unique_ptr<TGaebDoc> doc;
        try {
            doc = LoadGaebFile(file);
        } catch (const EGaebError&) {
            continue;
        }
        PriceEveryPosition(doc->Items);
        // Still no prices after pricing means the LV has no positions, so it is skipped.
        if (!doc->HasPrices())
            continue; // no position to price
        ++tenders;
        doc->BieterName1 = u"Bau GmbH";
        doc->BieterOrt = u"Musterstadt";
        for (bool xml : {false, true}) {
            SCOPED_TRACE(file + (xml ? " als X84" : " als P84"));
            TFindings findings = CheckBidExport(*doc, xml, options, stamp);
            // Only Fehler count here. Warnings and hints in a bid written from foreign tenders are
            // allowed.
            std::erase_if(findings, [](const TFinding& f) { return f.Severity != TSeverity::Fehler; });
            EXPECT_TRUE(findings.empty()) << Dump(findings);
        }
    }
    // More than 10 corpus tenders must have been turned into bids.
    EXPECT_GT(tenders, 10);
}

// Totals and the OZ mask of the file that was read say nothing about a bid
// that is written afresh from the priced LV.
TEST(GaebCheck, BidExportHoldsNoTotalsOfTheSourceFileAgainstNewPrices)
{
    std::unique_ptr<TGaebDoc> doc = LoadGaebFile(Check("sauber.X84"));
    // The new price makes the area total stored in the file differ from the sum of its positions.
    doc->Items[0]->Children[0]->SetEP(30);
    // CheckDocument still holds the stored totals against the new price and warns with the file's
    // 4.787,60.
    const TFindings asRead = CheckDocument(*doc, {});
    EXPECT_TRUE(Has(asRead, TSeverity::Warnung, TCheckArea::Inhalt, u"01", "Die Summe des Bereichs in der Datei (4.787,60)"))
        << Dump(asRead);
    // The bid export writes its totals afresh, so no such warning arises.
    EXPECT_EQ(Dump(CheckBidExport(*doc, true, {}, TDateTime{2026, 12, 13, 10, 30, 0})), "Keine Beanstandungen.\n");
}

// Entries the bidder has left open in the texts are warned about; filled in,
// they go into the bid, which its tender then still matches.
TEST(GaebCheck, OpenBidderEntriesAreWarnedAndFilledOnesMatchTheTender)
{
    std::unique_ptr<TGaebDoc> doc = LoadGaebFile(FixturePath("xml/TextComplements.X83"));
    PriceEveryPosition(doc->Items);
    doc->BieterName1 = u"Bau GmbH";
    doc->BieterOrt = u"Musterstadt";
    // Each entry still open in a position's text gets its own Warnung under that position's OZ.
    const TFindings open = CheckDocument(*doc, {});
    EXPECT_TRUE(Has(open, TSeverity::Warnung, TCheckArea::Inhalt, u"01.0010", "Die Angabe \u201ETyp:\u201C im Text ist noch offen."))
        << Dump(open);
    EXPECT_TRUE(Has(open, TSeverity::Warnung, TCheckArea::Inhalt, u"01.0020",
        "Die Angabe \u201EDr\u00FCckergarnitur, Hersteller:\u201C im Text ist noch offen."))
        << Dump(open);

    // Every entry is filled with the same value.
    for (TBidderEntry& e : CollectBidderEntries(*doc))
        e.Item->SetComplementValue(e.At, u"Muster");
    // As an XML bid the filled entries are carried, so no Fehler and no open-entry warning remain.
    const TFindings bid = CheckBidExport(*doc, true, {}, TDateTime{2026, 12, 13, 10, 30, 0});
    for (const TFinding& f : bid) {
        EXPECT_NE(f.Severity, TSeverity::Fehler) << Dump(bid);
        EXPECT_EQ(S8(f.Text).find("im Text ist noch offen"), std::string::npos) << Dump(bid);
    }
    // A bid in GAEB 2000 has no texts: the filled entries would not reach the client.
    const TFindings p84 = CheckBidExport(*doc, false, {}, TDateTime{2026, 12, 13, 10, 30, 0});
    // The count 3 is the number of filled entries, and the Fehler applies to the file as a whole.
    EXPECT_TRUE(Has(p84, TSeverity::Fehler, TCheckArea::Inhalt, u"",
        "Ein Angebot im Format GAEB 2000 oder GAEB 90 trägt keine Texte: die 3 ausgefüllten Bieterangaben im Text "
        "erreichen den Auftraggeber damit nicht. Das Angebot als GAEB DA XML (X84) trägt sie."))
        << Dump(p84);
}
