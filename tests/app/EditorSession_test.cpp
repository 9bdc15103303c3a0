// Whole sessions as a user works: open, price, edit, save, export, undo.

#include "EditorFixture.h"

#include "model/FileSystem.h"
#include "read/GaebReader.h"

#include <functional>

namespace {

// Shares the fixture's editor and host and adds two helpers: a text snapshot of the LV tree and a
// way to price the whole grid.
class EditorSession : public EditorFixture {
protected:
    // The tree as text: kind, OZ, short text, quantity, unit, price per line.
    static std::string TreeOf(const TGaebDoc& Doc)
    {
        std::string out;
        // std::function lets the lambda call itself for Children. Items are written depth first,
        // so the text also fixes their order and nesting.
        std::function<void(const std::vector<std::unique_ptr<TGaebItem>>&)> walk = [&](const auto& items) {
            for (const auto& i : items) {
                out += std::to_string(i->Kind) + "|" + S8(i->OZ) + "|" + S8(i->Kurztext) + "|" +
                       S8(LvCellText(*i, lcMenge, false)) + "|" + S8(i->ME) + "|" + S8(LvCellText(*i, lcEP, false)) + "\n";
                walk(i->Children);
            }
        };
        walk(Doc.Items);
        return out;
    }
    // Gives each editable EP cell its own price: 2.25, 3.5, 4.75 and so on, because the
    // pre-increment happens before the first use. Rows without an editable EP cell, such as
    // titles, are skipped. Distinct prices make a position mix-up visible in the totals.
    void PriceEveryPosition()
    {
        double price = 1;
        for (int r = 0; r < Editor.RowCount(); ++r)
            if (Editor.CellEditable(lcEP, r))
                Editor.GridEditingDone(lcEP, r, PriceText(price += 1.25));
    }
};

} // namespace

TEST_F(EditorSession, PriceATenderAndExportTheBidInBothFormats)
{
    AppSettings.BieterName1 = u"Bau AG";
    // One GAEB 2000 and one XML sample, so the bid is written from both readers' documents.
    for (const char* name : {"Rohbau_Kita.P83", "Neubau_Kita.X83"}) {
        Open(CopyOfSample(name));
        PriceEveryPosition();
        // Precondition: every position is priced before the bid is written.
        ASSERT_EQ(CountPositionsWithoutEP(*Editor.Document()), 0);
        const double net = Editor.Document()->Total();
        for (const char* ext : {".X84", ".P84"}) {
            const std::string bid = Dir + "/Angebot" + ext;
            // Filter index 1 selects the XML format for .X84, and 0 the GAEB 2000 format for .P84.
            Host.AnswerFile(bid, std::string(ext) == ".X84" ? 1 : 0);
            // Queues No for the message the export puts up. With an empty queue the fake host
            // would answer None.
            Host.MessageAnswers = {TDlgButton::No};
            Editor.CmdExport();
            auto read = LoadGaebFile(bid);
            // DP "84" marks the written file as a bid.
            EXPECT_EQ(read->DP, u"84") << name << ext;
            EXPECT_NE(ReadWholeFile(bid).find("Bau AG"), std::string::npos);
            // A tolerance of 0.005 allows for rounding to cents when the file is written.
            EXPECT_NEAR(read->Total(), net, 0.005) << name << ext;
            EXPECT_EQ(CountPositionsWithoutEP(*read), 0);
        }
    }
}

TEST_F(EditorSession, EditSaveInBothFormatsAndReopen)
{
    Open(CopyOfSample("Rohbau_Kita.P83"));
    // Edit mode is needed to add items and change OZ, text, quantity and unit.
    Editor.ToggleEditMode();
    Select(u"01.01.0010");
    // The new position goes after the selected one and becomes selected itself, so its row is read
    // from SelectedRow.
    Editor.NewPosition();
    const int row = Editor.View().SelectedRow;
    Editor.GridEditingDone(lcBez, row, U("Schutzzaun stellen, Länge nach Aufmaß"));
    // German decimal comma: 120,5 is read as 120.5.
    Editor.GridEditingDone(lcMenge, row, u"120,5");
    Editor.GridEditingDone(lcME, row, u"m");
    // The CRLF splits the memo into two paragraphs. Read back, ParasToPlain joins them with a
    // space.
    Editor.MemoChange(U("Bauzaun h = 2,00 m\r\nmit Tür"));
    Select(u"02");
    Editor.NewTitle();
    Editor.GridEditingDone(lcBez, Editor.View().SelectedRow, U("Außenanlagen"));
    PriceEveryPosition();
    // The snapshot and total are taken before saving, so each reopened file is compared with the
    // edited state.
    const std::string tree = TreeOf(*Editor.Document());
    const double total = Editor.Document()->Total();
    for (const char* name : {"/edit.P83", "/edit.X83"}) {
        Host.AnswerFile(Dir + name, std::string(name).ends_with("X83") ? 1 : 0);
        Editor.CmdSaveAs();
        ASSERT_FALSE(Editor.Modified()) << Messages();
        // Separate settings and host, so the reopened editor shares no state with the one that
        // saved.
        TAppSettings other(Dir + "/other.ini");
        TFakeHost host2;
        TEditorCore reopened(host2, other);
        ASSERT_TRUE(reopened.OpenFile(Dir + name));
        EXPECT_EQ(TreeOf(*reopened.Document()), tree) << name;
        EXPECT_NEAR(reopened.Document()->Total(), total, 0.005);
        // Saved by this program: "Speichern" writes there again without asking.
        EXPECT_EQ(reopened.SaveFile(), Dir + name);
        // The second child of the first section is the position inserted after 01.01.0010 above.
        EXPECT_EQ(ParasToPlain(reopened.Document()->Items[0]->Children[0]->Children[1]->Langtext), U("Bauzaun h = 2,00 m mit Tür"));
    }
}

TEST_F(EditorSession, UndoingEveryStepGivesTheBytesOfTheUntouchedDocument)
{
    for (const char* name : {"Rohbau_Kita.P83", "Neubau_Kita.X83"}) {
        // The last four characters, ".P83" or ".X83", so both files are written in the sample's
        // own format.
        const std::string ext = std::string(name).substr(std::string(name).size() - 4);
        Open(CopyOfSample(name));
        const std::string untouched = Dir + "/untouched" + ext;
        // The unedited document is written first, as the byte baseline that undo must reproduce.
        ASSERT_TRUE(Editor.SaveTo(untouched));
        Editor.ToggleEditMode();
        // One of every kind of step.
        PriceEveryPosition();
        // Starting from -1 finds the first row from the top whose text cell is editable.
        const int first = Editor.NextEditableRow(lcBez, -1);
        Editor.GridEditingDone(lcOZ, first, u"09");
        Editor.GridEditingDone(lcBez, first, u"Anders");
        // Selects column 1 of the first row whose quantity is editable. The next two edits use
        // that selection.
        Editor.GridSelectCell(1, Editor.NextEditableRow(lcMenge, -1));
        // Empty text clears the quantity.
        Editor.GridEditingDone(lcMenge, Editor.View().SelectedRow, u"");
        Editor.GridEditingDone(lcME, Editor.View().SelectedRow, u"kg");
        Editor.MemoChange(u"neu");
        Editor.NewPosition();
        Editor.NewTitle();
        Editor.MoveCurrent(-1);
        Editor.GridSelectCell(1, first);
        // Yes confirms the deletion question.
        Host.MessageAnswers = {TDlgButton::Yes};
        Editor.DeleteCurrent();
        ASSERT_TRUE(Editor.Modified());
        // Undo runs until no step is left, however many the edits above made.
        while (Editor.View().CanUndo)
            Editor.CmdUndo();
        EXPECT_FALSE(Editor.Modified()) << name;
        const std::string again = Dir + "/again" + ext;
        ASSERT_TRUE(Editor.SaveTo(again));
        // Byte equality shows that undo restored every field the writer emits, not just the
        // visible ones.
        EXPECT_EQ(ReadWholeFile(again), ReadWholeFile(untouched)) << name;
        // And redoing everything gives the edited document back.
        while (Editor.View().CanRedo)
            Editor.CmdRedo();
        // Redoing all steps makes the document differ from the saved one again.
        EXPECT_TRUE(Editor.Modified());
    }
}
