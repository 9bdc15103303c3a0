// The bidder's entries in the long texts: counted in the totals line, filled
// from the entry list, the long text or a price template one undoable step at
// a time, kept through edits of the text, and not dropped silently by a bid.

#include "EditorFixture.h"
#include "app/BidderEntryList.h"
#include "model/FileSystem.h"
#include "read/GaebCodepage.h"

#include <fstream>

namespace {

// Tests the bidder entries inside long texts on the TextComplements sample that SetUp opens.
// TBidderEntryList is a table over the editor with one row per entry holding OZ, label and value.
// Commit writes a value into a row and returns the row of the next open entry. Entries filled
// through the list, a click in the long text or an imported price template each form one undo
// step. The totals line counts the entries still open.
class EditorEntries : public EditorFixture {
protected:
    void SetUp() override { Open(FixturePath("xml/TextComplements.X83")); }
};

} // namespace

TEST_F(EditorEntries, ListAndTotalsLineShowTheOpenEntries)
{
    TBidderEntryList list(Editor);
    // The three entries start with a label and an empty value, in document order.
    ASSERT_EQ(list.RowCount(), 3);
    const char* expected[3][3] = {
        {"01.0010", "Angeb. Produkt: '", ""}, {"01.0010", "Typ:", ""}, {"01.0020", "Drückergarnitur, Hersteller:", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < TBidderEntryList::ecCount; ++c)
            EXPECT_EQ(list.Cell(r, c), U(expected[r][c])) << r << " " << c;
    EXPECT_EQ(list.Status(), u"3 von 3 Angaben offen");
    EXPECT_EQ(list.FirstRow(), 0);
    // The brutto line adds the count of open entries after the count of positions without EP.
    EXPECT_EQ(Editor.View().lblBrutto, U("Brutto: 0,00 €   (2 ohne EP)   (3 Angaben offen)"));
}

TEST_F(EditorEntries, EnterFillsAndGoesToTheNextOpenEntryEachAnUndoStep)
{
    TBidderEntryList list(Editor);
    // Committing row 1 returns row 2, the next open entry.
    EXPECT_EQ(list.Commit(1, u"Typ 4"), 2);
    // Committing row 2 returns row 0, because the search wraps and row 1 is already filled.
    EXPECT_EQ(list.Commit(2, u"Muster"), 0); // wraps around to the first open one
    EXPECT_EQ(list.Cell(1, TBidderEntryList::ecValue), u"Typ 4");
    EXPECT_FALSE(list.Open(1));
    EXPECT_EQ(Editor.View().lblBrutto, U("Brutto: 0,00 €   (2 ohne EP)   (1 Angabe offen)"));
    EXPECT_TRUE(Editor.Modified());
    // The position of the last entry is shown, its long text with the value in place.
    EXPECT_EQ(Editor.Current()->OZ, u"01.0020");
    EXPECT_EQ(Editor.View().memoLang, U("Drückergarnitur, Hersteller: Muster"));
    EXPECT_EQ(Editor.View().UndoText, U("Rückgängig: Bieterangabe 01.0020"));

    // Each commit is a step of its own, so one undo reopens only row 2.
    Editor.CmdUndo();
    EXPECT_TRUE(list.Open(2));
    EXPECT_EQ(Editor.View().lblBrutto, U("Brutto: 0,00 €   (2 ohne EP)   (2 Angaben offen)"));
    Editor.CmdUndo();
    EXPECT_EQ(list.Status(), u"3 von 3 Angaben offen");
    EXPECT_FALSE(Editor.Modified());
    EXPECT_FALSE(ItemOfOZ(u"01.0010")->ComplementsEdited);
    Editor.CmdRedo();
    EXPECT_EQ(list.Cell(1, TBidderEntryList::ecValue), u"Typ 4");
}

TEST_F(EditorEntries, TheSameValueAgainIsNoStep)
{
    TBidderEntryList list(Editor);
    // Committing an empty value to an entry that is already empty is no change and adds no undo
    // step.
    list.Commit(0, u"");
    EXPECT_FALSE(Editor.View().CanUndo);
    EXPECT_FALSE(Editor.Modified());
}

TEST_F(EditorEntries, EditingTheLongTextKeepsTheComplementsItStillHolds)
{
    Editor.ToggleEditMode();
    Editor.GridSelectCell(1, RowOfOZ(u"01.0010"));
    const std::u16string memo = Editor.View().memoLang;
    // The memo shows an open entry as its label followed by "...", on its own line.
    ASSERT_NE(memo.find(u"\nTyp: ..."), std::u16string::npos) << U16ToUtf8(memo);
    // Typed before the entries: all three stay entries, the owner's value too.
    Editor.MemoChange(u"Neu: " + memo);
    TBidderEntryList list(Editor);
    EXPECT_EQ(list.Status(), u"3 von 3 Angaben offen");
    EXPECT_EQ(FindComplements(ItemOfOZ(u"01.0010")->Langtext).size(), 3u);
    // The entry "Typ:" removed from the text is gone, the others stay.
    std::u16string cut = Editor.View().memoLang;
    // erase with one argument removes everything from the Typ line to the end of the text.
    cut.erase(cut.find(u"\nTyp: ..."));
    Editor.MemoChange(cut);
    EXPECT_EQ(list.Status(), u"2 von 2 Angaben offen");
    // The list now holds the Angeb. Produkt entry and the 01.0020 entry, so committing row 0
    // returns 1.
    EXPECT_EQ(list.Commit(0, u"Muster X-100"), 1);
    EXPECT_TRUE(ItemOfOZ(u"01.0010")->Langtext[0].PlainText().starts_with(u"Neu: Innentür liefern"));
    EXPECT_NE(ParasToPlain(ItemOfOZ(u"01.0010")->Langtext).find(u"Angeb. Produkt: 'Muster X-100'"), std::u16string::npos);
}

TEST_F(EditorEntries, ATemplateFillsPricesAndEntriesAsOneUndoStep)
{
    const std::string csv = Dir + "/Preise.csv";
    // The template sets EP 250 for 01.0010 and fills entry 2 of 01.0010 and entry 1 of 01.0020,
    // leaving Angeb. Produkt open.
    std::ofstream(csv, std::ios::binary) << "OZ;EP;Angabe-Nr;Angabe\n01.0010;250;;\n01.0010;;2;Typ 4\n"
                                            "01.0020;;1;Hoppe\n";
    Host.AnswerFile(csv);
    Editor.CmdImportPrices();
    EXPECT_EQ(Host.Messages.back().Text, U("1 Einheitspreis neu gesetzt, 0 geändert, 0 gelöscht.\r\n"
                                           "1 Position hat noch keinen Einheitspreis.\r\n"
                                           "Bieterangaben im Text: 2 eingetragen, 0 geändert, 0 gelöscht.\r\n"
                                           "1 Bieterangabe im Text ist noch offen."));
    EXPECT_EQ(Editor.View().lblBrutto, U("Brutto: 1.190,00 €   (1 ohne EP)   (1 Angabe offen)"));
    TBidderEntryList list(Editor);
    EXPECT_EQ(list.Cell(2, TBidderEntryList::ecValue), u"Hoppe");
    // One undo reverts the whole import: prices, entries and Modified.
    Editor.CmdUndo();
    EXPECT_EQ(list.Status(), u"3 von 3 Angaben offen");
    EXPECT_FALSE(Editor.Document()->HasPrices());
    EXPECT_FALSE(Editor.Modified());
    EXPECT_FALSE(ItemOfOZ(u"01.0010")->ComplementsEdited);
}

TEST_F(EditorEntries, AClickOnAnEntryInTheLongTextAsksForItsValue)
{
    Select(u"01.0010");
    const std::vector<TComplementAt> at = FindComplements(ItemOfOZ(u"01.0010")->Langtext);
    ASSERT_EQ(at.size(), 3u);
    // The owner's value is no entry: nothing is asked.
    EXPECT_FALSE(Editor.EditEntryAt(at[0]));
    EXPECT_TRUE(Host.TextRequests.empty());
    Host.TextAnswers.push_back(u" Typ 4 ");
    // at[2] is the Typ entry, the second bidder entry. The answer is stored trimmed.
    EXPECT_TRUE(Editor.EditEntryAt(at[2]));
    ASSERT_EQ(Host.TextRequests.size(), 1u);
    EXPECT_EQ(Host.TextRequests[0].Title, u"Bieterangabe");
    EXPECT_EQ(Host.TextRequests[0].Prompt, u"OZ 01.0010\r\nTyp:");
    EXPECT_EQ(Editor.BidderEntries()[1].Value, u"Typ 4");
    EXPECT_EQ(Editor.View().UndoText, U("Rückgängig: Bieterangabe 01.0010"));
    // Asked again, the value is proposed; cancelling changes nothing.
    Host.TextAnswers.push_back(std::nullopt);
    EXPECT_FALSE(Editor.EditEntryAt(at[2]));
    EXPECT_EQ(Host.TextRequests[1].Text, u"Typ 4");
    EXPECT_EQ(Editor.BidderEntries()[1].Value, u"Typ 4");
}

TEST_F(EditorEntries, AGaeb2000BidThatWouldDropFilledEntriesAsksFirst)
{
    AppSettings.BieterName1 = u"Bau GmbH";
    TBidderEntryList list(Editor);
    list.Commit(1, u"Typ 4");
    for (const std::u16string oz : {u"01.0010", u"01.0020"})
        Editor.GridEditingDone(lcEP, RowOfOZ(oz), u"10");
    const std::string bid = Dir + "/Angebot.P84";
    Host.AnswerFile(bid);
    Host.MessageAnswers = {TDlgButton::No};
    // The export asks first because a GAEB 2000 .P84 file would drop the filled entry. Answering
    // No leaves no file written.
    Editor.CmdExport();
    ASSERT_FALSE(Host.Messages.empty());
    EXPECT_NE(S8(Host.Messages.back().Text).find("trägt keine Texte: die ausgefüllte Bieterangabe im Text erreicht den "
                                                 "Auftraggeber damit nicht."),
        std::string::npos)
        << Messages();
    EXPECT_FALSE(FileExists(bid));
}
