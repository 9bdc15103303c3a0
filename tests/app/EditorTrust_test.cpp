// What an estimator types must reach the bid as meant or not at all: strict
// numbers, refused input kept open, an open cell committed before every
// command, unique OZ, the saved state after undo, cleared cells.

#include "EditorFixture.h"

#include "model/GaebModel.h"
#include "read/GaebReader.h"

#include <filesystem>

namespace {

class EditorTrust : public EditorFixture {
protected:
    // The small LV is set directly instead of being read from a file. The path only gives saves a
    // target.
    void SetUp() override { Editor.SetDocument(SmallLv(), Dir + "/a.P83"); }
    // P1 is the grid row of the first position, whose price starts at 2.5 and quantity at 10, as
    // the checks below rely on.
    int P1() const { return RowOfOZ(u"01.01.0010"); }
    TGaebItem& Item1() const { return *ItemOfOZ(u"01.01.0010"); }
};

} // namespace

TEST_F(EditorTrust, AmbiguousOrInvalidPricesAreRefusedWithTheirReasonAndChangeNothing)
{
    // Each case pairs refused input with a fragment of the reason the cell must show.
    struct Case {
        const char* Text;
        const char* Why;
    } cases[] = {{"1.000", "1000 oder 1?"}, {"5.120", "5120 oder 5,12?"}, {"1,234.50", "Komma und Punkt"},
        {"12,3456", "drei Nachkommastellen"}, {"1e3", "Exponent"}, {"-5", "negativ"}, {"abc", "keine Zahl"}};
    for (const auto& c : cases) {
        // A refused commit returns false.
        EXPECT_FALSE(Editor.GridEditingDone(lcEP, P1(), U(c.Text))) << c.Text;
        EXPECT_NE(S8(Editor.View().CellError).find(c.Why), std::string::npos) << S8(Editor.View().CellError);
        // The cell stays open with the refused text, so the user can correct it.
        EXPECT_TRUE(Editor.View().CellEditing);
        EXPECT_EQ(Item1().EP, 2.5);
        EXPECT_FALSE(Editor.Modified());
        // Refused input leaves no undo step.
        EXPECT_FALSE(Editor.View().CanUndo);
    }
    // Esc drops the text; a valid price is then taken as meant.
    Editor.CellEditorClosed();
    EXPECT_FALSE(Editor.View().CellEditing);
    EXPECT_TRUE(Editor.View().CellError.empty());
    // With a decimal comma present, the dot can only separate thousands: 1.000,00 is 1000.
    EXPECT_TRUE(Editor.GridEditingDone(lcEP, P1(), u"1.000,00"));
    EXPECT_EQ(Item1().EP, 1000);
    // Two digits after a lone dot are not ambiguous, so 1234.50 is read as 1234.5.
    EXPECT_TRUE(Editor.GridEditingDone(lcEP, P1(), u"1234.50"));
    EXPECT_EQ(Item1().EP, 1234.5);
}

TEST_F(EditorTrust, QuantitiesAndTheVatRateUseTheSameRules)
{
    Editor.ToggleEditMode();
    // 1.500 is as ambiguous for a quantity as for a price, so the quantity stays 10.
    EXPECT_FALSE(Editor.GridEditingDone(lcMenge, P1(), u"1.500"));
    EXPECT_EQ(Item1().Menge, 10);
    EXPECT_TRUE(Editor.GridEditingDone(lcMenge, P1(), u"1.500,5"));
    EXPECT_EQ(Item1().Menge, 1500.5);
    // An ambiguous VAT rate leaves the setting at its previous 19.
    Editor.UStChange(u"7.500");
    EXPECT_EQ(AppSettings.UStSatz, 19);
    Editor.UStChange(u"7,5");
    EXPECT_EQ(AppSettings.UStSatz, 7.5);
}

TEST_F(EditorTrust, EveryCommandCommitsTheOpenCellFirst)
{
    const std::string target = Dir + "/b.P83";
    // A price is typed but not confirmed. The last change, 42,5, is the open text.
    Editor.CellEditorOpened(lcEP, P1());
    Editor.CellEditorChanged(u"4");
    Editor.CellEditorChanged(u"42,5");
    Host.AnswerFile(target);
    // The save first commits the open cell, then writes. The file therefore holds 42.5 and the
    // document is unmodified afterwards.
    Editor.CmdSave();
    EXPECT_FALSE(Editor.View().CellEditing);
    EXPECT_FALSE(Editor.Modified());
    // The path leads to the first position of the first section, the item edited above.
    EXPECT_EQ(LoadGaebFile(target)->Items[0]->Children[0]->Children[0]->EP, 42.5);

    // Closing the window with a typed, unconfirmed price asks about it.
    Editor.CellEditorOpened(lcEP, P1());
    Editor.CellEditorChanged(u"43");
    // The close question is cancelled, so the window stays open, but the typed 43 has already been
    // committed as a change.
    Host.MessageAnswers.push_back(TDlgButton::Cancel);
    EXPECT_FALSE(Editor.FormCloseQuery());
    EXPECT_EQ(Item1().EP, 43);
    EXPECT_TRUE(Editor.Modified());
}

TEST_F(EditorTrust, ARefusedOpenCellStopsTheCommand)
{
    Editor.CellEditorOpened(lcEP, P1());
    // An ambiguous value is left open in the cell.
    Editor.CellEditorChanged(u"5.120");
    Editor.CmdSave();
    // The refused commit stops the save before its file dialog.
    EXPECT_TRUE(Host.FileDialogs.empty());
    ASSERT_EQ(Host.Messages.size(), 1u);
    // The cell's reason is shown as the single message.
    EXPECT_NE(S8(Host.Messages[0].Text).find("5120 oder 5,12?"), std::string::npos) << Messages();
    EXPECT_TRUE(Editor.View().CellEditing);
    // Closing is refused too while the cell holds refused text.
    EXPECT_FALSE(Editor.FormCloseQuery());
    EXPECT_EQ(Item1().EP, 2.5);
}

TEST_F(EditorTrust, UndoAfterASaveNeverHidesTextTypedAfterIt)
{
    const std::string target = Dir + "/b.P83";
    Editor.ToggleEditMode();
    Select(u"01.01.0010");
    // This text goes into the saved file.
    Editor.MemoChange(u"Erster Teil");
    Host.AnswerFile(target);
    Editor.CmdSave();
    ASSERT_FALSE(Editor.Modified());
    // Text typed after the save becomes an undo step of its own, separate from the text before the
    // save.
    Editor.MemoChange(u"Erster Teil, nach dem Speichern weiter");
    EXPECT_TRUE(Editor.Modified());
    Editor.GridEditingDone(lcEP, P1(), u"3");
    // The first undo removes only the price 3. The continued memo text is still unsaved.
    Editor.CmdUndo();
    EXPECT_TRUE(Editor.Modified()); // the text typed after the save is still unsaved
    EXPECT_NE(Editor.View().Caption.find(u" *"), std::u16string::npos);
    // The second undo removes the text typed after the save and lands exactly on the saved state.
    Editor.CmdUndo();
    EXPECT_FALSE(Editor.Modified()); // back at exactly the saved state
    EXPECT_EQ(ParasToPlain(Item1().Langtext), u"Erster Teil");
}

TEST_F(EditorTrust, NewItemsGetAnOZNoOtherItemHas)
{
    Editor.ToggleEditMode();
    Select(u"01.01.0010");
    Editor.NewPosition(); // between 0010 and 0020
    // Between 0010 and 0020 the next free number after 0010 is taken.
    EXPECT_EQ(Editor.Current()->OZ, u"01.01.0011");
    Select(u"01.01.0020");
    Editor.NewPosition(); // at the end of the range: after its highest number
    // There is no following sibling, so the number after the highest in the range is used.
    EXPECT_EQ(Editor.Current()->OZ, u"01.01.0021");
    Select(u"02");
    Editor.NewTitle();
    // After the last title 02 comes 03.
    EXPECT_EQ(Editor.Current()->OZ, u"03");
    Select(u"01");
    // No text answer is queued, so AskText returns nullopt and the insertion is cancelled.
    Editor.NewTitle(); // after 01, before the existing 02: nothing fits, the user is asked (and cancels)
    EXPECT_EQ(Host.TextRequests.size(), 1u);
    EXPECT_EQ(OZs(), (std::vector<std::u16string>{
        u"01", u"01.01", u"01.01.0010", u"01.01.0011", u"01.01.0020", u"01.01.0021", u"", u"02", u"03"}));
}

TEST_F(EditorTrust, WhereNoNumberFitsTheUserTypesAUniqueOne)
{
    Editor.ToggleEditMode();
    Select(u"01.01.0010");
    // Renumbering 0020 to 0011 leaves no number between 0010 and its successor.
    ItemOfOZ(u"01.01.0020")->OZ = u"01.01.0011";
    // The first typed OZ duplicates an existing one and is refused with a message. The user is
    // then asked again and gives a unique one.
    Host.TextAnswers = {u"01.01.0011", u"01.01.0010A"};
    Editor.NewPosition();
    ASSERT_EQ(Host.TextRequests.size(), 2u);
    EXPECT_NE(S8(Host.TextRequests[0].Prompt).find("Zwischen 01.01.0010 und 01.01.0011 ist keine Ordnungszahl frei"),
              std::string::npos);
    ASSERT_EQ(Host.Messages.size(), 1u); // the duplicate the user typed first
    EXPECT_EQ(Editor.Current()->OZ, u"01.01.0010A");

    // Between 0010 and its indexed 0010A no number fits either; cancelled, nothing is inserted.
    const int rows = Editor.RowCount();
    Select(u"01.01.0010");
    Editor.NewPosition();
    EXPECT_EQ(Host.TextRequests.size(), 3u);
    EXPECT_EQ(Editor.RowCount(), rows);
}

TEST_F(EditorTrust, ATypedOZThatAnotherItemHasIsRefused)
{
    Editor.ToggleEditMode();
    // An OZ that another item already has is refused, and the item keeps its own.
    EXPECT_FALSE(Editor.GridEditingDone(lcOZ, P1(), u"01.01.0020"));
    EXPECT_NE(S8(Editor.View().CellError).find("hat schon"), std::string::npos);
    EXPECT_EQ(Item1().OZ, u"01.01.0010");
    // An empty OZ is refused as well.
    EXPECT_FALSE(Editor.GridEditingDone(lcOZ, P1(), u""));
}

TEST_F(EditorTrust, DuplicatesAreNamedOnLoadingAndBeforeTheBidExport)
{
    auto doc = SmallLv();
    // The second position gets the first one's OZ, so the LV holds a duplicate.
    doc->Items[0]->Children[0]->Children[1]->OZ = u"01.01.0010";
    Editor.SetDocument(std::move(doc), Dir + "/a.P83");
    // The bidder is named, so the remaining question before the export concerns the duplicate.
    AppSettings.BieterName1 = u"Bau GmbH";
    Host.MessageAnswers.push_back(TDlgButton::No);
    Editor.CmdExport();
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_NE(S8(Host.Messages[0].Text).find("Die OZ 01.01.0010 kommt 2-mal vor."), std::string::npos) << Messages();
    // The warning defaults to No. Answering No stops the export before its file dialog, as the
    // empty FileDialogs shows.
    EXPECT_EQ(Host.Messages[0].Default, TDlgButton::No);
    EXPECT_TRUE(Host.FileDialogs.empty());
}

TEST_F(EditorTrust, ClearingACellRemovesItsValueAsOneStep)
{
    // A price can be cleared outside edit mode, and clearing it is one undo step.
    Editor.ClearCell(lcEP, P1());
    EXPECT_FALSE(Item1().HasEP);
    EXPECT_EQ(Editor.View().UndoText, U("Rückgängig: EP 01.01.0010"));
    Editor.ClearCell(lcEP, P1()); // already empty: no step
    Editor.ClearCell(lcMenge, P1()); // outside edit mode
    EXPECT_TRUE(Item1().HasMenge);
    Editor.CmdUndo();
    EXPECT_EQ(Item1().EP, 2.5);
    // The refused and empty clears added no further steps, so one undo empties the stack.
    EXPECT_FALSE(Editor.View().CanUndo);
    Editor.ToggleEditMode();
    Editor.ClearCell(lcMenge, P1());
    // Even in edit mode the OZ cannot be cleared.
    Editor.ClearCell(lcOZ, P1());
    EXPECT_FALSE(Item1().HasMenge);
    EXPECT_EQ(Item1().OZ, u"01.01.0010");
}
