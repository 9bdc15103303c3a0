/*
 * Tests the editor's price import and its LV comparison against the scripted host. Each test
 * copies the sample tender first. EarlierIssue builds a priced variant: it imports a CSV, changes
 * one short text and saves the result as XML. It then reopens the untouched tender, so the editor
 * again holds an unpriced document and the priced one exists only in the file. Each test queues
 * file, choice or list answers on Host before a command. It then inspects the recorded dialog
 * requests, the last message, the undo text and the document.
 */
#include "EditorFixture.h"

#include "model/FileSystem.h"
#include "write/GaebWriter.h"

#include <fstream>

namespace {

class EditorPrices : public EditorFixture {
protected:
    std::string Tender;
    // Each test works on its own copy, so imports and saves never write to the shared sample.
    void SetUp() override { Tender = CopyOfSample("Rohbau_Kita.P83"); }

    // An earlier issue of the tender with prices; one position has another short text there.
    std::string EarlierIssue()
    {
        Open(Tender);
        const std::string csv = Sample("Rohbau_Kita.Preise.csv");
        Host.AnswerFile(csv);
        Editor.CmdImportPrices();
        // The changed short text makes this one position differ from the tender. Importing from
        // this issue later puts its price on the "changed, please check" list instead of taking it
        // directly.
        ItemOfOZ(u"01.01.0010")->SetKurztext(u"Mutterboden abtragen");
        const std::string old = Dir + "/Alt.X83";
        SaveGaebFile(*Editor.Document(), old, wmSave, Host.Stamp);
        // Reopening drops the imported prices and the changed text. Only the saved file keeps
        // them.
        Open(Tender);
        // Only the message log is cleared, so later checks of Messages.back() see the tested
        // command's message and not the CSV import's.
        Host.Messages.clear();
        return old;
    }
};

} // namespace

TEST_F(EditorPrices, OneCommandTakesEverySourceAsOneUndoStep)
{
    Open(Tender);
    Host.AnswerFile(Sample("Rohbau_Kita.Preise.csv"));
    Editor.CmdImportPrices();
    // The import asks once for its source. The filter below lists the formats it accepts in one
    // dialog.
    ASSERT_EQ(Host.FileDialogs.size(), 1u);
    EXPECT_EQ(Host.FileDialogs[0].Title, U("Preise übernehmen aus"));
    EXPECT_TRUE(Host.FileDialogs[0].Filter.starts_with(U("Preisquellen (CSV, Excel, GAEB, PDF-Formular)|*.csv;*.xlsx;*.pdf;*.p81;")));
    // The tender had no prices, so all 10 from the CSV count as newly set.
    EXPECT_EQ(Host.Messages.back().Text, U("10 Einheitspreise neu gesetzt, 0 geändert, 0 gelöscht."));
    EXPECT_EQ(Editor.View().UndoText, U("Rückgängig: Preise übernehmen"));
    // The net total after the CSV import is the reference the workbook round trip must reproduce
    // exactly.
    const double net = Editor.Document()->Total();

    // The template as a workbook, read back: nothing changes.
    const std::string xlsx = Dir + "/Preise.xlsx";
    // Answering with filter index 1 makes the export write a workbook. The check below confirms it
    // by the zip signature "PK" at the start of the file.
    Host.AnswerFile(xlsx, 1);
    Editor.CmdExportPriceCsv();
    ASSERT_EQ(ReadWholeFile(xlsx).rfind("PK", 0), 0u);
    // One undo leaves the document without prices, so the export added no undo step of its own.
    Editor.CmdUndo();
    EXPECT_FALSE(Editor.Document()->HasPrices());
    Host.AnswerFile(xlsx);
    Editor.CmdImportPrices();
    // Exact equality: prices read back from the workbook equal those from the CSV to the last bit.
    EXPECT_EQ(Editor.Document()->Total(), net);
    Editor.CmdUndo();
    EXPECT_FALSE(Editor.Document()->HasPrices());
    // With both imports undone, the document is back at its opened state and counts as unmodified.
    EXPECT_FALSE(Editor.Modified());
}

TEST_F(EditorPrices, ChangedPositionsWaitForTheUsersTick)
{
    // From here the editor holds the unpriced tender, and old names the file with prices and the
    // changed text.
    const std::string old = EarlierIssue();
    // The user leaves the one changed price unticked.
    Host.ChoiceAnswers.push_back(std::vector<bool>{false});
    Host.AnswerFile(old);
    Editor.CmdImportPrices();
    // Only the position whose text differs is put to the user. The nine unchanged ones are taken
    // without asking.
    ASSERT_EQ(Host.ChoiceRequests.size(), 1u);
    const TChoiceRequest& q = Host.ChoiceRequests[0];
    EXPECT_EQ(q.Title, U("Preise: geändert, bitte prüfen"));
    ASSERT_EQ(q.Items.size(), 1u);
    // Each list line gives the OZ, the price and the old and new short text, so the user can judge
    // the difference.
    EXPECT_EQ(q.Items[0], U("01.01.0010  4,85 €  –  vorher: Kurztext: Mutterboden abtragen  –  jetzt: Kurztext: Oberboden "
                            "abtragen und lagern"));
    // The changed price is offered unticked, so taking it needs an explicit tick.
    EXPECT_EQ(q.Ticked, std::vector<bool>{false});
    // Left unticked, the changed position gets no price, while the unchanged 01.01.0020 is priced.
    EXPECT_FALSE(ItemOfOZ(u"01.01.0010")->HasEP);
    EXPECT_TRUE(ItemOfOZ(u"01.01.0020")->HasEP);
    EXPECT_NE(Host.Messages.back().Text.find(U("1 Preis \"geändert, bitte prüfen\" (0 übernommen):")), std::u16string::npos);

    // Ticked, it is taken; cancelling the list takes nothing at all.
    Editor.CmdUndo();
    // Same import again with the tick set: the changed price 4,85 is now taken.
    Host.ChoiceAnswers.push_back(std::vector<bool>{true});
    Host.AnswerFile(old);
    Editor.CmdImportPrices();
    EXPECT_EQ(ItemOfOZ(u"01.01.0010")->EP, 4.85);
    Editor.CmdUndo();
    // No choice answer is queued, so AskChoices returns nullopt. Cancelling the list aborts the
    // whole import, and even the unchanged positions stay unpriced.
    Host.AnswerFile(old);
    Editor.CmdImportPrices();
    EXPECT_FALSE(Editor.Document()->HasPrices());
    // One choice request per import, the cancelled one included.
    EXPECT_EQ(Host.ChoiceRequests.size(), 3u);
}

TEST_F(EditorPrices, AFaultySourceChangesNothingAndNamesTheFile)
{
    Open(Tender);
    const std::string pdf = Dir + "/Notiz.pdf";
    // A minimal PDF with a catalog but no form fields, so it opens as a PDF yet is no price form.
    std::ofstream(pdf, std::ios::binary) << "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n";
    Host.AnswerFile(pdf);
    Editor.CmdImportPrices();
    EXPECT_EQ(Host.Messages.back().Text, U("Die Preise konnten nicht übernommen werden:\r\n\r\nDas PDF ist kein "
                                           "Preisformular dieses Programms (es hat keine Felder EP_1, EP_2 … für die "
                                           "Einheitspreise)."));
    // A failed import leaves no undo step behind.
    EXPECT_FALSE(Editor.View().CanUndo);
}

TEST_F(EditorPrices, ComparingWithAnEarlierVersionListsTheDifferencesAndSelectsThePicked)
{
    // The editor holds the unpriced tender, and old holds the priced issue with the other short
    // text.
    const std::string old = EarlierIssue();
    // The answer is an index into the list items. Index 1 is the second difference, 01.01.0020,
    // which then becomes the selected row.
    Host.ListAnswers.push_back(1);
    Host.AnswerFile(old);
    Editor.CmdCompareLv();
    ASSERT_EQ(Host.ListRequests.size(), 1u);
    const TListRequest& q = Host.ListRequests[0];
    EXPECT_EQ(q.Title, U("LV vergleichen"));
    // The current total is 0,00 because the open tender has no prices. All 10 positions count as
    // changed, since each price goes from a value to empty.
    EXPECT_TRUE(q.Prompt.ends_with(U("Gesamtsumme netto: vorher 63.246,38 €, jetzt 0,00 €\r\n0 neu, 0 entfallen, 10 "
                                     "geändert, 0 verschoben"))) << S8(q.Prompt);
    ASSERT_EQ(q.Items.size(), 10u);
    // Each item gives the status, the OZ, the current short text, then every changed field as old
    // → new. A missing price shows as "(leer)".
    EXPECT_EQ(q.Items[0], U("geändert 01.01.0010 Oberboden abtragen und lagern – Kurztext: Mutterboden abtragen → "
                            "Oberboden abtragen und lagern; EP: 4,85 → (leer)"));
    EXPECT_EQ(Editor.View().SelectedRow, RowOfOZ(u"01.01.0020"));
}
