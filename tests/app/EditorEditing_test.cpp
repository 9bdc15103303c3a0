// Edit mode, new items and their ordinal numbers, delete, move, cell and long-text edits, undo.

#include "EditorFixture.h"

namespace {

// Tests the changes made through the editor core: switching edit mode, inserting positions and
// titles with generated OZ, deleting with confirmation, moving among siblings, committing grid
// cells and long text, and undo and redo of all of these. SetUp loads SmallLv at a fixed path
// before each test. The fake host records every message and returns queued answers to dialogs.
// Delete, move and most cell edits need edit mode. EP cells accept input without it, and
// NewPosition switches edit mode on by itself.
class EditorEditing : public EditorFixture {
protected:
    void SetUp() override { Editor.SetDocument(SmallLv(), "/tmp/Rohbau.P83"); }
};

} // namespace

// NextOZ increments the trailing digits and keeps their width with carry: 0010 gives 0011, 0099
// gives 0100, and 99 widens to 100. An OZ ending in a letter or a dot gets "1" appended, and an
// empty one becomes "1". The twenty-digit case, too long for a signed 64-bit integer, still
// carries.
TEST(NextOZ, Examples)
{
    struct Case {
        const char16_t* In;
        const char16_t* Out;
    } cases[] = {{u"01.02.0010", u"01.02.0011"}, {u"0099", u"0100"}, {u"99", u"100"}, {u"01.02.0010A", u"01.02.0010A1"},
        {u"", u"1"}, {u"9", u"10"}, {u"01.", u"01.1"}, {u"12345678901234567899", u"12345678901234567900"}};
    for (const auto& c : cases)
        EXPECT_EQ(TEditorCore::NextOZ(c.In), c.Out) << S8(c.In);
}

TEST_F(EditorEditing, EditModeStaysInStepWhicheverWayItIsSwitched)
{
    Editor.ToggleEditMode();
    EXPECT_TRUE(Editor.View().EditMode);
    // With edit mode already on, EditCheckChange(true) leaves it on instead of toggling it off.
    Editor.EditCheckChange(true); // the check box echoing the change does nothing
    EXPECT_TRUE(Editor.EditMode());
    Editor.EditCheckChange(false);
    EXPECT_FALSE(Editor.View().EditMode);
}

TEST_F(EditorEditing, NewPositionNumbers)
{
    // In an empty range: the breakdown's position width.
    Select(u"02");
    Editor.NewPosition();
    EXPECT_TRUE(Editor.EditMode());
    EXPECT_EQ(Editor.Current()->OZ, u"02.0001");
    EXPECT_EQ(Editor.Current()->Kurztext, u"Neue Position");
    // A new position starts with quantity 1 and unit St.
    EXPECT_EQ(Editor.CellText(lcMenge, Editor.View().SelectedRow), u"1,000");
    EXPECT_EQ(Editor.CellText(lcME, Editor.View().SelectedRow), u"St");
    // After a position: the next free number; after a remark: the next after the position before it.
    Select(u"01.01.0010");
    Editor.NewPosition();
    // After a position comes NextOZ of its OZ, inserted right behind it.
    EXPECT_EQ(Editor.Current()->OZ, u"01.01.0011");
    Editor.GridSelectCell(1, RowOfOZ(u"01.01.0020") + 1); // the remark
    Editor.NewPosition();
    // The remark has no OZ, so the number follows 01.01.0020. The new row is placed after the
    // remark.
    EXPECT_EQ(Editor.Current()->OZ, u"01.01.0021");
    EXPECT_EQ(OZs(), (std::vector<std::u16string>{u"01", u"01.01", u"01.01.0010", u"01.01.0011", u"01.01.0020", u"",
                         u"01.01.0021", u"02", u"02.0001"}));
    EXPECT_TRUE(Editor.Modified());
    // 25,00 × 1.19 = 29,75. Four positions lack an EP: 01.01.0020 and the three new ones.
    EXPECT_EQ(Editor.View().lblBrutto, U("Brutto: 29,75 €   (4 ohne EP)"));
}

TEST_F(EditorEditing, NewPositionWithoutBreakdownAtTopLevel)
{
    auto doc = std::make_unique<TGaebDoc>();
    Editor.SetDocument(std::move(doc), "/tmp/leer.P83");
    Editor.NewPosition();
    // A document with no items and no breakdown gets "01" at top level.
    EXPECT_EQ(Editor.Current()->OZ, u"01");
    EXPECT_EQ(Editor.Current()->Parent, nullptr);
}

TEST_F(EditorEditing, NewTitleAfterTheRangeOrAtTheEnd)
{
    Select(u"01.01.0010"); // a position: its enclosing range 01.01 gets a sibling
    Editor.NewTitle();
    EXPECT_EQ(Editor.Current()->OZ, u"01.02");
    // The new title takes NextOZ of 01.01 and becomes a child of 01.
    EXPECT_EQ(Editor.Current()->Parent, ItemOfOZ(u"01"));
    auto doc = SmallLv(true);
    Editor.SetDocument(std::move(doc), "/tmp/a.P83");
    Editor.GridSelectCell(1, 0); // preliminary remarks count as no selection
    Editor.NewTitle();
    // With no selection the title is appended after 02 as 03 and selected in the last row.
    EXPECT_EQ(Editor.Current()->OZ, u"03");
    EXPECT_EQ(Editor.Current()->Kurztext, u"Neuer Titel");
    EXPECT_EQ(Editor.View().SelectedRow, Editor.RowCount() - 1);
}

TEST_F(EditorEditing, DeleteAsksAndSelectsTheNeighbour)
{
    Select(u"01.01.0010");
    Editor.DeleteCurrent(); // outside edit mode
    // Outside edit mode DeleteCurrent shows only a plain message and deletes nothing.
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].Text, U("Zum Löschen bitte den Bearbeitungsmodus einschalten."));
    EXPECT_EQ(Host.Messages[0].Type, TDlgType::Plain);

    Editor.ToggleEditMode();
    // The answer No is queued. The question has No as its default, and after No nothing changes.
    Host.MessageAnswers = {TDlgButton::No};
    Editor.DeleteCurrent();
    EXPECT_EQ(Host.Messages[1].Text, U("„01.01.0010 Oberboden abtragen“ löschen?"));
    EXPECT_EQ(Host.Messages[1].Default, TDlgButton::No);
    EXPECT_FALSE(Editor.Modified());

    Host.MessageAnswers = {TDlgButton::Yes};
    Editor.DeleteCurrent();
    EXPECT_EQ(Editor.Current()->OZ, u"01.01.0020"); // the next sibling
    // Netto drops to 0,00 because the only priced position is gone.
    EXPECT_EQ(Editor.View().lblNetto, U("Netto: 0,00 €"));

    Select(u"01");
    Host.MessageAnswers = {TDlgButton::Yes};
    Editor.DeleteCurrent();
    // A title's question counts its direct entries: 01 holds only 01.01.
    EXPECT_EQ(Host.Messages.back().Text, U("Titel „01 Erdarbeiten“ mit allen 1 Einträgen löschen?"));
    EXPECT_EQ(OZs(), std::vector<std::u16string>{u"02"});
    // The last of several top-level items selects the one before; the only child selects its range.
    Editor.NewTitle();
    Host.MessageAnswers = {TDlgButton::Yes};
    Editor.DeleteCurrent();
    EXPECT_EQ(Editor.Current()->OZ, u"02");
    Editor.NewPosition();
    Host.MessageAnswers = {TDlgButton::Yes};
    Editor.DeleteCurrent();
    // Deleting the only child of 02 selects 02 itself.
    EXPECT_EQ(Editor.Current()->OZ, u"02");
}

TEST_F(EditorEditing, MoveAmongSiblingsOnly)
{
    Select(u"01.01.0010");
    Editor.MoveCurrent(+1); // outside edit mode: nothing
    EXPECT_FALSE(Editor.Modified());
    Editor.ToggleEditMode();
    Editor.MoveCurrent(-1); // first child does not move up
    EXPECT_FALSE(Editor.Modified());
    Editor.MoveCurrent(+1);
    // The position trades places with 01.01.0020. The remark stays last and no OZ is renumbered.
    EXPECT_EQ(OZs(), (std::vector<std::u16string>{u"01", u"01.01", u"01.01.0020", u"01.01.0010", u"", u"02"}));
    EXPECT_EQ(Editor.Current()->OZ, u"01.01.0010");
    Select(u"01");
    Editor.MoveCurrent(+1); // with its whole subtree
    // Range 01 moves after 02 with its whole subtree in place.
    EXPECT_EQ(OZs(), (std::vector<std::u16string>{u"02", u"01", u"01.01", u"01.01.0020", u"01.01.0010", u""}));
}

TEST_F(EditorEditing, CommittedCells)
{
    const int p1 = RowOfOZ(u"01.01.0010");
    struct Case {
        int Col;
        const char* Text;
        const char* Shown;
    } cases[] = {
        {lcEP, "1.234,5", "1.234,50"}, {lcEP, "12,345", "12,345"}, {lcEP, "-5", "12,345"}, {lcEP, "abc", "12,345"},
        {lcEP, "12,5 €", "12,50"}, {lcEP, "", ""}, {lcMenge, "-2", "-2,000"}, {lcMenge, "x", "-2,000"},
        {lcMenge, "", ""}, {lcME, " m2 ", "m2"}, {lcBez, "", ""}, {lcOZ, "", "01.01.0010"}, {lcOZ, "01.01.0015", "01.01.0015"},
    };
    Editor.ToggleEditMode();
    // All cases hit the same row in order, so a refused text shows the previous value: "-5" and
    // "abc" keep 12,345, and "x" keeps -2,000. Empty EP and empty quantity clear the cell, the
    // unit is trimmed, an empty OZ is refused and a new OZ is taken.
    for (const auto& c : cases) {
        Editor.GridEditingDone(c.Col, p1, U(c.Text));
        EXPECT_EQ(Editor.CellText(c.Col, p1), U(c.Shown)) << c.Col << " " << c.Text;
    }
    TGaebItem* item = Editor.RowItem(p1);
    EXPECT_TRUE(item->OZRaw.empty());
    // Clearing the quantity resets HasMenge but leaves the old value -2 in Menge.
    EXPECT_FALSE(item->HasMenge);
    EXPECT_EQ(item->Menge, -2);
}

TEST_F(EditorEditing, CellEditClearsFileTotalAndMarksModifiedEvenWithoutChange)
{
    TGaebItem* item = ItemOfOZ(u"01.01.0010");
    item->HasGP = true;
    item->GP = 7;
    item->OZRaw = u"01010010";
    // Committing the EP, even with its current 2,50, clears the file total and keeps OZRaw. It
    // also sets Modified and adds an undo step labelled with the column and the OZ.
    Editor.GridEditingDone(lcEP, RowOfOZ(u"01.01.0010"), u"2,50");
    EXPECT_FALSE(item->HasGP);
    EXPECT_EQ(item->OZRaw, u"01010010");
    EXPECT_TRUE(Editor.Modified());
    EXPECT_EQ(Editor.View().UndoText, U("Rückgängig: EP 01.01.0010"));
}

TEST_F(EditorEditing, CellsThatAreNotEditableChangeNothing)
{
    Editor.GridEditingDone(lcBez, RowOfOZ(u"01.01.0010"), u"Neu"); // outside edit mode
    // A range's EP and row 99 are not editable either.
    Editor.GridEditingDone(lcEP, RowOfOZ(u"01"), u"5");
    Editor.GridEditingDone(lcEP, 99, u"5");
    EXPECT_EQ(ItemOfOZ(u"01.01.0010")->Kurztext, u"Oberboden abtragen");
    EXPECT_FALSE(Editor.Modified());
    EXPECT_FALSE(Editor.View().CanUndo);
}

TEST_F(EditorEditing, LongTextEditDropsPicturesAndIsOneUndoStep)
{
    TGaebItem* item = ItemOfOZ(u"01.01.0010");
    item->Langtext = TRichText{TRichPara::Picture(ikPng, "png")};
    const TRichText original = item->Langtext;
    Select(u"01.01.0010");
    // While the memo is read-only the change is ignored.
    Editor.MemoChange(u"ignored while read-only");
    EXPECT_FALSE(item->LangtextEdited);
    Editor.ToggleEditMode();
    Editor.MemoChange(u"[Bild]x");
    // Two memo changes in a row still make one undo step.
    Editor.MemoChange(u"[Bild]xy\r\nz");
    EXPECT_TRUE(item->LangtextEdited);
    EXPECT_EQ(item->Langtext, PlainTextToParas(u"[Bild]xy\r\nz"));
    EXPECT_EQ(Editor.View().UndoText, U("Rückgängig: Langtext 01.01.0010"));
    Editor.CmdUndo();
    EXPECT_EQ(item->Langtext, original);
    EXPECT_FALSE(item->LangtextEdited);
    // Undo returns to the loaded state, so Modified is cleared too.
    EXPECT_FALSE(Editor.Modified());
    EXPECT_FALSE(Editor.View().CanUndo);
    Editor.CmdRedo();
    EXPECT_EQ(item->Langtext, PlainTextToParas(u"[Bild]xy\r\nz"));
}

TEST_F(EditorEditing, RemarkRowFollowsItsLongText)
{
    Editor.ToggleEditMode();
    const int row = RowOfOZ(u"01.01.0020") + 1;
    Editor.GridSelectCell(1, row);
    Editor.MemoChange(u"Neu");
    // The remark's designation cell follows its long text immediately.
    EXPECT_EQ(Editor.CellText(lcBez, row), u"Hinweis: Neu");
}

TEST_F(EditorEditing, UndoAndRedoOfEveryKindOfStep)
{
    Editor.ToggleEditMode();
    Select(u"01.01.0010");
    // Four undoable steps follow: EP edit, new position, move up and deletion of 01.
    Editor.GridEditingDone(lcEP, RowOfOZ(u"01.01.0010"), u"3");
    Editor.NewPosition();
    Editor.MoveCurrent(-1);
    Select(u"01");
    Host.MessageAnswers = {TDlgButton::Yes};
    Editor.DeleteCurrent();
    EXPECT_EQ(OZs(), std::vector<std::u16string>{u"02"});
    EXPECT_EQ(Editor.View().UndoText, U("Rückgängig: Löschen 01"));
    for (int i = 0; i < 4; ++i)
        Editor.CmdUndo();
    EXPECT_EQ(OZs(), (std::vector<std::u16string>{u"01", u"01.01", u"01.01.0010", u"01.01.0020", u"", u"02"}));
    EXPECT_EQ(ItemOfOZ(u"01.01.0010")->EP, 2.5);
    // Four undos restore the loaded document: EP 2.5 and not modified.
    EXPECT_FALSE(Editor.Modified());
    EXPECT_FALSE(Editor.View().CanUndo);
    // The redo label names the step that would be redone first, the EP edit.
    EXPECT_EQ(Editor.View().RedoText, U("Wiederholen: EP 01.01.0010"));
    for (int i = 0; i < 4; ++i)
        Editor.CmdRedo();
    EXPECT_EQ(OZs(), std::vector<std::u16string>{u"02"});
    EXPECT_TRUE(Editor.Modified());
    // Undoing the delete brings the range back with its subtree and selects it.
    Editor.CmdUndo();
    EXPECT_EQ(Editor.Current()->OZ, u"01");
    // Undoing the delete restores 01.01.0011 ahead of 01.01.0010, where the move left it.
    EXPECT_EQ(OZs(), (std::vector<std::u16string>{u"01", u"01.01", u"01.01.0011", u"01.01.0010", u"01.01.0020", u"",
                         u"02"}));
    // A new change drops what could be redone.
    Select(u"02");
    Editor.NewTitle();
    EXPECT_FALSE(Editor.View().CanRedo);
}

TEST_F(EditorEditing, OpeningAnotherDocumentClearsTheHistory)
{
    Editor.GridEditingDone(lcEP, RowOfOZ(u"01.01.0010"), u"3");
    Editor.SetDocument(SmallLv(), "/tmp/b.P83");
    EXPECT_FALSE(Editor.View().CanUndo);
    Editor.CmdUndo();
    // SetDocument drops the history, so CmdUndo leaves the fresh document's EP at 2.5.
    EXPECT_EQ(ItemOfOZ(u"01.01.0010")->EP, 2.5);
}
