// Rows, cells, detail pane, totals and caption of the editor.

#include "EditorFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Tests what the editor core shows for a loaded document: rows in pre-order with one text per
// column, which cells are editable in each mode, cell styles, detail pane texts, the netto, USt
// and brutto totals line, caption and file line, and how typed numbers are parsed. Each test loads
// SmallLv or a tweaked copy through SetDocument with a made-up path. It then reads the result back
// through View(), CellText, CellStyle or CellEditable. Some tests also drive selection, find and
// edit-mode toggles and check that the view follows them.
class EditorDisplay : public EditorFixture {};

// Collects the text of every column of one row in column order, so a whole row can be checked with
// a single ElementsAre.
std::vector<std::u16string> RowTexts(const TEditorCore& E, int Row)
{
    std::vector<std::u16string> cells;
    for (int c = 0; c < LvColumnCount; ++c)
        cells.push_back(E.CellText(c, Row));
    return cells;
}

} // namespace

// Before any SetDocument there are no rows and nothing to undo. The file line says no file is
// open, the open hint is visible, the totals are empty and the rate box shows 19.
TEST_F(EditorDisplay, StartStateShowsNoDocument)
{
    const TEditorView& v = Editor.View();
    EXPECT_EQ(v.Caption, u"Brisolt Editor");
    EXPECT_EQ(v.lblFile, U("Keine Datei geöffnet"));
    EXPECT_TRUE(v.lblOpenVisible);
    EXPECT_EQ(v.lblNetto, u"");
    EXPECT_EQ(v.edtUSt, u"19");
    EXPECT_EQ(Editor.RowCount(), 0);
    EXPECT_FALSE(v.CanUndo);
}

TEST_F(EditorDisplay, RowsInPreOrderWithCellTexts)
{
    // SmallLv yields six rows: range 01, range 01.01, both positions, the remark (which has no OZ)
    // and range 02.
    Editor.SetDocument(SmallLv(), "/tmp/Rohbau.P83");
    ASSERT_EQ(Editor.RowCount(), 6);
    // Range rows carry a sum in the last column. 01 adds 10 × 2,50 = 25,00, and the empty range 02
    // shows 0,00. Position 01.01.0020 has no EP, so its EP and total cells stay blank.
    EXPECT_THAT(RowTexts(Editor, 0), ElementsAre(u"01", u"Erdarbeiten", u"", u"", u"", u"25,00"));
    EXPECT_THAT(RowTexts(Editor, 2), ElementsAre(u"01.01.0010", u"Oberboden abtragen", u"10,000", u"m", u"2,50", u"25,00"));
    EXPECT_THAT(RowTexts(Editor, 3), ElementsAre(u"01.01.0020", u"Aushub", u"3,000", u"m3", u"", u""));
    // A remark row puts "Hinweis: " before its long text in the designation column and leaves
    // every other column empty.
    EXPECT_THAT(RowTexts(Editor, 4), ElementsAre(u"", u"Hinweis: Hinweis zur Verdichtung", u"", u"", u"", u""));
    EXPECT_THAT(RowTexts(Editor, 5), ElementsAre(u"02", u"Betonarbeiten", u"", u"", u"", u"0,00"));
    // The first price to fill in is selected with its detail.
    EXPECT_EQ(Editor.View().SelectedRow, 2);
    EXPECT_EQ(Editor.View().SelectedCol, lcEP);
    EXPECT_EQ(Editor.Current(), Editor.RowItem(2));
    // Loading a document hides the hint that is shown while nothing is open.
    EXPECT_FALSE(Editor.View().lblOpenVisible);
}

TEST_F(EditorDisplay, PriceFormats)
{
    struct Case {
        double EP;
        const char16_t* Text;
    } cases[] = {{12.5, u"12,50"}, {0.125, u"0,125"}, {12.3456, u"12,346"}, {1234567.8, u"1.234.567,80"}, {0, u"0,00"}};
    for (const auto& c : cases) {
        auto doc = SmallLv();
        // Items[0] is range 01, its first child is 01.01 and that range's first child is position
        // 01.01.0010, shown in row 2.
        doc->Items[0]->Children[0]->Children[0]->EP = c.EP;
        Editor.SetDocument(std::move(doc), "/tmp/a.P83");
        EXPECT_EQ(Editor.CellText(lcEP, 2), c.Text) << c.EP;
    }
}

TEST_F(EditorDisplay, ExcludedPositionAndFileTotalWithoutPrice)
{
    auto doc = SmallLv();
    TGaebItem* p2 = doc->Items[0]->Children[0]->Children[1].get();
    p2->Excluded = true;
    TGaebItem* p1 = doc->Items[0]->Children[0]->Children[0].get();
    p1->HasEP = false;
    p1->GP = 99;
    p1->HasGP = true;
    Editor.SetDocument(std::move(doc), "/tmp/a.P83");
    // The excluded position in row 3 shows "nur EP" in italic grey instead of a total.
    EXPECT_EQ(Editor.CellText(lcGP, 3), u"nur EP");
    TCellStyle s = Editor.CellStyle(lcGP, 3);
    EXPECT_TRUE(s.Italic);
    EXPECT_EQ(s.TextColor, 0xFF6B6B6Bu);
    // A total price from the file without unit price shows nothing but still counts.
    EXPECT_EQ(Editor.CellText(lcGP, 2), u"");
    EXPECT_EQ(Editor.View().lblNetto, U("Netto: 99,00 €"));
    // GP 99 from the file adds to netto, giving 99 × 1.19 = 117,81 brutto. Both positions now lack
    // a unit price, which makes the count "2 ohne EP".
    EXPECT_EQ(Editor.View().lblBrutto, U("Brutto: 117,81 €   (2 ohne EP)"));
}

TEST_F(EditorDisplay, VorbemerkungenRowFirstAndNeverEditable)
{
    // With preliminary remarks the document has seven rows, and their row comes first as row 0.
    Editor.SetDocument(SmallLv(true), "/tmp/a.P83");
    ASSERT_EQ(Editor.RowCount(), 7);
    EXPECT_THAT(RowTexts(Editor, 0), ElementsAre(u"", u"Vorbemerkungen", u"", u"", u"", u""));
    Editor.ToggleEditMode();
    // Even in edit mode no column of the preliminary-remarks row can be edited.
    for (int c = 0; c < LvColumnCount; ++c)
        EXPECT_FALSE(Editor.CellEditable(c, 0));
    Editor.GridSelectCell(1, 0);
    EXPECT_EQ(Editor.View().lblDetailInfo, u"Vorbemerkungen des Auftraggebers (nur Anzeige)");
    // The long text of the preliminary remarks stays read-only although edit mode is on.
    EXPECT_TRUE(Editor.View().memoLangReadOnly);
    EXPECT_EQ(Editor.View().memoLang, u"Allgemeine Vorbemerkungen");
    // A left padding of 6 is the depth-zero indent; CellLooks shows 14 more per nesting level.
    EXPECT_EQ(Editor.CellStyle(1, 0).PadLeft, 6);
}

TEST_F(EditorDisplay, EditableCellsByKindAndMode)
{
    Editor.SetDocument(SmallLv(), "/tmp/a.P83");
    // Builds one '1' or '0' per column, so a row's editability compares as a short string.
    auto editable = [&](int row) {
        std::string s;
        for (int c = 0; c < LvColumnCount; ++c)
            s += Editor.CellEditable(c, row) ? '1' : '0';
        return s;
    };
    // Range, position, remark.
    EXPECT_EQ(editable(0) + editable(2) + editable(4), "000000" "000010" "000000");
    Editor.ToggleEditMode();
    // Outside edit mode only a position's EP column is editable. In edit mode ranges gain OZ and
    // designation, positions get every column except the total, and remark rows stay fixed in both
    // modes.
    EXPECT_EQ(editable(0) + editable(2) + editable(4), "110000" "111110" "000000");
    // A row beyond the last one reports not editable instead of failing.
    EXPECT_FALSE(Editor.CellEditable(0, 99));
}

TEST_F(EditorDisplay, CellLooks)
{
    Editor.SetDocument(SmallLv(), "/tmp/a.P83");
    // Row 3 is selected first so that its EP cell can show the selection colour overriding the
    // usual EP background.
    Editor.GridSelectCell(1, 3);
    TCellStyle range = Editor.CellStyle(1, 1);
    EXPECT_TRUE(range.Bold);
    EXPECT_EQ(range.Background, 0xFFEEF0EDu);
    // Range 01.01 sits at depth one and gets 6 + 14, and the remark at depth two gets 6 + 28.
    EXPECT_EQ(range.PadLeft, 6 + 14);
    TCellStyle ep = Editor.CellStyle(lcEP, 2);
    EXPECT_EQ(ep.Background, 0xFFEAF2FFu);
    // Number columns align right while the unit column aligns left.
    EXPECT_EQ(ep.Align, TCellAlign::Right);
    EXPECT_EQ(Editor.CellStyle(lcME, 2).Align, TCellAlign::Left);
    EXPECT_EQ(Editor.CellStyle(lcEP, 3).Background, 0xFFE3F1DCu); // selected row wins
    TCellStyle remark = Editor.CellStyle(1, 4);
    EXPECT_TRUE(remark.Italic);
    EXPECT_EQ(remark.TextColor, 0xFF6B6B6Bu);
    EXPECT_EQ(remark.PadLeft, 6 + 28);
    EXPECT_EQ(remark.FontSize, 13);
}

TEST_F(EditorDisplay, DetailPaneTexts)
{
    auto doc = SmallLv();
    TGaebItem* p2 = doc->Items[0]->Children[0]->Children[1].get();
    p2->Bedarf = u"Bedarfsposition ohne GB";
    p2->HasMenge = false;
    p2->Langtext = PlainTextToParas(u"Zeile 1\n\tZeile 2");
    Editor.SetDocument(std::move(doc), "/tmp/a.P83");
    Select(u"01");
    // The head joins the OZ and the short text with three spaces.
    EXPECT_EQ(Editor.View().lblDetailHead, u"01   Erdarbeiten");
    // For a range the info counts its direct children: 01 holds only 01.01.
    EXPECT_EQ(Editor.View().lblDetailInfo, U("Titel mit 1 Einträgen"));
    Select(u"01.01.0010");
    // A position's info joins quantity with unit and the EP hint using "   ·   " between parts.
    EXPECT_EQ(Editor.View().lblDetailInfo, U("10,000 m   ·   EP in der Tabelle eintragen"));
    Select(u"01.01.0020");
    // With HasMenge cleared the quantity part is empty but its separator still leads. The Bedarf
    // text follows it.
    EXPECT_EQ(Editor.View().lblDetailInfo, U("   ·   Bedarfsposition ohne GB   ·   EP in der Tabelle eintragen"));
    // For the memo each newline of the long text becomes CR LF and the tab becomes four spaces.
    EXPECT_EQ(Editor.View().memoLang, u"Zeile 1\r\n    Zeile 2");
    EXPECT_TRUE(Editor.View().memoLangReadOnly);
    Editor.ToggleEditMode();
    // In edit mode the hint to enter the EP in the table is left out of the info.
    EXPECT_EQ(Editor.View().lblDetailInfo, U("   ·   Bedarfsposition ohne GB"));
    EXPECT_FALSE(Editor.View().memoLangReadOnly);
    Editor.GridSelectCell(1, 4);
    // A remark row's info is just "Hinweistext".
    EXPECT_EQ(Editor.View().lblDetailInfo, u"Hinweistext");
}

TEST_F(EditorDisplay, PictureWarningOnlyWhereTheLongTextCanBeEdited)
{
    auto doc = SmallLv();
    // Appends a picture paragraph to the long text of position 01.01.0010.
    doc->Items[0]->Children[0]->Children[0]->Langtext.Edit().push_back(TRichPara::Picture(ikPng, ""));
    Editor.SetDocument(std::move(doc), "/tmp/a.P83");
    Select(u"01.01.0010");
    // A picture paragraph shows in the memo as "[Bild]".
    EXPECT_EQ(Editor.View().memoLang, u"[Bild]");
    EXPECT_FALSE(Editor.View().lblLangHintVisible);
    Editor.ToggleEditMode();
    // The warning appears only in edit mode, because editing the long text replaces picture
    // paragraphs with plain text.
    EXPECT_TRUE(Editor.View().lblLangHintVisible);
}

TEST_F(EditorDisplay, TotalsLine)
{
    auto doc = SmallLv();
    doc->Items[0]->Children[0]->Children[0]->EP = 100; // 10 x 100
    Editor.SetDocument(std::move(doc), "/tmp/a.P83");
    // 10 m × 100 gives 1.000,00 netto. The default 19 % adds 190,00, giving 1.190,00 brutto, and
    // "1 ohne EP" is 01.01.0020.
    EXPECT_EQ(Editor.View().lblNetto, U("Netto: 1.000,00 €"));
    EXPECT_EQ(Editor.View().lblUSt, U("% = 190,00 €"));
    EXPECT_EQ(Editor.View().lblBrutto, U("Brutto: 1.190,00 €   (1 ohne EP)"));
}

TEST_F(EditorDisplay, CaptionAndFileLine)
{
    Editor.SetDocument(SmallLv(), "/daten/Rohbau (bearbeitet).P83");
    // The caption shows the file name without its folder, even when it has spaces and brackets.
    EXPECT_EQ(Editor.View().Caption, U("Rohbau (bearbeitet).P83 – Brisolt Editor"));
    EXPECT_EQ(Editor.View().lblFile,
        U("Rohbau (bearbeitet).P83  ·  LV 1 Rohbau  ·  GAEB 2000, DA 83 – Angebotsaufforderung"));
    Editor.SetModified(true);
    // SetModified adds " *" after the file name in the caption.
    EXPECT_EQ(Editor.View().Caption, U("Rohbau (bearbeitet).P83 * – Brisolt Editor"));
}

TEST_F(EditorDisplay, SaveFileOnlyForOwnNonBidFiles)
{
    struct Case {
        const char16_t* Prog;
        const char16_t* DP;
        bool InPlace;
    } cases[] = {{u"BRISOLT EDITOR", u"83", true}, {u"Brisolt Editor", u"84", false}, {u"Anderes Programm", u"83", false}};
    for (const auto& c : cases) {
        auto doc = SmallLv();
        doc->ProgSystem = c.Prog;
        doc->DP = c.DP;
        Editor.SetDocument(std::move(doc), "/tmp/x.P83");
        // The file is written in place only when ProgSystem names this editor, compared without
        // case, and DP is 83. With DP 84 or another program SaveFile returns an empty path.
        EXPECT_EQ(Editor.SaveFile(), c.InPlace ? "/tmp/x.P83" : "") << S8(c.Prog);
    }
}

TEST_F(EditorDisplay, VatRateBox)
{
    Editor.SetDocument(SmallLv(), "/tmp/a.P83");
    struct Case {
        const char* Text;
        double Rate;
    } cases[] = {{"7,5", 7.5}, {"100", 7.5}, {"-1", 7.5}, {"abc", 7.5}, {"19 %", 7.5}, {"0", 0}, {" 16 ", 16}};
    for (const auto& c : cases) {
        Editor.UStChange(U(c.Text));
        EXPECT_EQ(AppSettings.UStSatz, c.Rate) << c.Text;
        EXPECT_EQ(Editor.Document()->UStSatz, c.Rate) << c.Text;
        // The box keeps whatever was typed, even when the rate was refused.
        EXPECT_EQ(Editor.View().edtUSt, U(c.Text));
    }
    // Committed rates are saved at once.
    TAppSettings reread(AppSettings.FileName());
    reread.Load();
    EXPECT_EQ(reread.UStSatz, 16);
}

TEST_F(EditorDisplay, ParseUserNumberIsStrictAboutWhatAGermanReaderMeans)
{
    struct Case {
        const char* Text;
        TUserNumberKind Kind;
        bool Ok;
        double Value;
        const char* Why; // part of the reason of a refusal
    } cases[] = {
        {"1.234,50", unPrice, true, 1234.5, ""},
        {"1234,50", unPrice, true, 1234.5, ""},
        {"1234", unPrice, true, 1234, ""},
        {"12,5 €", unPrice, true, 12.5, ""},
        {"1234.50", unPrice, true, 1234.5, ""},
        {"1.000", unPrice, false, 0, "1000 oder 1?"},
        {"5.120", unPrice, false, 0, "5120 oder 5,12?"},
        {"1,234.50", unPrice, false, 0, "mischt Komma und Punkt"},
        {"12,3456", unPrice, false, 0, "mehr als drei Nachkommastellen"},
        {"1e3", unPrice, false, 0, "Exponent"},
        {"-5", unPrice, false, 0, "negativ"},
        {"abc", unPrice, false, 0, "keine Zahl"},
        {"", unPrice, false, 0, "keine Zahl"},
        {"-2,5", unQuantity, true, -2.5, ""},
        {"1.000", unQuantity, false, 0, "Die Menge \"1.000\" ist nicht eindeutig"},
        {"1,2345", unQuantity, false, 0, "GAEB-Mengen haben höchstens drei"},
        {"7,5", unPercent, true, 7.5, ""},
        {"19 %", unPercent, false, 0, "Der Steuersatz"},
        {"7,555", unPercent, false, 0, "mehr als zwei Nachkommastellen"},
    };
    for (const auto& c : cases) {
        double v = -1;
        std::u16string why;
        // Prices take a comma for decimals and dots for thousands. A lone dot before exactly three
        // digits is refused as ambiguous, while "1234.50" reads the dot as a decimal point. Mixing
        // comma and dot, exponents, negatives and more than three decimals are refused. Quantities
        // may be negative. Percentages allow two decimals and no % sign.
        EXPECT_EQ(TEditorCore::ParseUserNumber(U(c.Text), c.Kind, v, &why), c.Ok) << c.Text;
        if (c.Ok)
            EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
        else
            EXPECT_NE(S8(why).find(c.Why), std::string::npos) << c.Text << ": " << S8(why);
    }
}

TEST_F(EditorDisplay, FindSelectsMatchingRowsIgnoringCase)
{
    Editor.SetDocument(SmallLv(), "/tmp/a.P83");
    // The match lies in the remark's long text and ignores case, so row 4 is selected.
    EXPECT_TRUE(Editor.FindNext(u"VERDICHTUNG", true)); // long text of the remark
    EXPECT_EQ(Editor.View().SelectedRow, 4);
    // Searching forward from row 4 passes row 5 and wraps to row 1, range 01.01.
    EXPECT_TRUE(Editor.FindNext(u"01.01", true)); // wraps around past the last row
    EXPECT_EQ(Editor.View().SelectedRow, 1);
    // false searches backward: from row 1 the search passes rows 0, 5 and 4 and stops at row 3.
    EXPECT_TRUE(Editor.FindNext(u"01.01", false));
    EXPECT_EQ(Editor.View().SelectedRow, 3);
    EXPECT_FALSE(Editor.FindNext(u"Dach", true));
    EXPECT_EQ(Editor.View().FindStatus, u"Nicht gefunden");
    // A failed search sets the status text and leaves the selection on row 3.
    EXPECT_EQ(Editor.View().SelectedRow, 3);
}

TEST_F(EditorDisplay, NextEditableRowSkipsRangesAndRemarks)
{
    Editor.SetDocument(SmallLv(), "/tmp/a.P83");
    // The result is the next row after the given one whose EP cell is editable. From row 0 the
    // ranges are skipped to reach row 2.
    EXPECT_EQ(Editor.NextEditableRow(lcEP, 0), 2);
    EXPECT_EQ(Editor.NextEditableRow(lcEP, 2), 3);
    // After row 3 only the remark and range 02 follow, so the result is -1 and the search does not
    // wrap.
    EXPECT_EQ(Editor.NextEditableRow(lcEP, 3), -1);
}
