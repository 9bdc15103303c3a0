// "Angebot prüfen" and the check before the bid export, over the scripted host.

#include "EditorFixture.h"

#include "model/FileSystem.h"
#include "model/LvCells.h"

#include <algorithm>

namespace {

// The fixture's editor is driven through the scripted host, so message and file answers have to be
// queued before each command.
class EditorCheck : public EditorFixture {
protected:
    // Prices every cell the grid lets the user edit with 10; an ASSERT here leaves only this
    // helper, not the test.
    void PriceAll()
    {
        for (int r = 0; r < Editor.RowCount(); ++r)
            if (Editor.CellEditable(lcEP, r))
                ASSERT_TRUE(Editor.GridEditingDone(lcEP, r, u"10"));
    }
    // The rows of the findings list as "Art|OZ|Befund".
    std::vector<std::string> ListRows() const
    {
        // Columns 0, 1 and 2 of the list are severity, OZ and text, joined with "|" so a whole row
        // can be compared at once.
        std::vector<std::string> rows;
        const TCheckList& list = Editor.Checks();
        for (int r = 0; r < list.RowCount(); ++r)
            rows.push_back(S8(list.CellText(r, 0)) + "|" + S8(list.CellText(r, 1)) + "|" + S8(list.CellText(r, 2)));
        return rows;
    }
};

} // namespace

// The list is ordered Fehler, Warnung, Hinweis and keeps the given order within a severity, so W1
// comes before W2. A nonzero line number is added to the text as " (Zeile 12)".
TEST(CheckList, RowsSortedBySeverityWithASummaryLine)
{
    TCheckList list;
    const std::uint64_t v0 = list.Version();
    list.SetFindings({{TSeverity::Hinweis, TCheckArea::Inhalt, u"01.0030", 0, u"H"},
                         {TSeverity::Fehler, TCheckArea::Schema, u"", 12, u"F"},
                         {TSeverity::Warnung, TCheckArea::Inhalt, u"01.0010", 0, u"W1"},
                         {TSeverity::Warnung, TCheckArea::Inhalt, u"01.0020", 0, u"W2"}},
        u"Angebot A.X84");
    // SetFindings changes Version, so a view can tell that it has to redraw.
    EXPECT_NE(list.Version(), v0);
    // The summary counts each severity, with plural or singular word ("2 Warnungen", "1 Hinweis").
    EXPECT_EQ(list.Summary(), u"Angebot A.X84: 1 Fehler, 2 Warnungen, 1 Hinweis");
    EXPECT_TRUE(list.HasErrors());
    ASSERT_EQ(list.RowCount(), 4);
    EXPECT_EQ(list.CellText(0, 0), u"Fehler");
    EXPECT_EQ(list.CellText(0, 1), u"");
    EXPECT_EQ(list.CellText(0, 2), u"F (Zeile 12)");
    EXPECT_EQ(list.CellText(1, 2), u"W1");
    EXPECT_EQ(list.CellText(2, 2), u"W2");
    EXPECT_EQ(list.CellText(3, 0), u"Hinweis");
    // A row past the end gives empty text instead of failing.
    EXPECT_EQ(list.CellText(4, 0), u""); // past the end
    EXPECT_EQ(TCheckList::HeaderText(2), u"Befund");
    list.SetFindings({}, u"Angebot B.P84");
    // With no findings, the summary says so after the name.
    EXPECT_EQ(list.Summary(), u"Angebot B.P84: keine Beanstandungen");
    EXPECT_FALSE(list.HasErrors());
}

TEST_F(EditorCheck, CheckListsTheBidsFindingsAndGoesToThePosition)
{
    Open(CopyOfSample("Rohbau_Kita.P83"));
    // Only a change in ShowChecks is checked, which is the view's signal to show the list.
    const std::uint64_t shown = Editor.View().ShowChecks;
    Editor.CmdCheckBid();
    EXPECT_NE(Editor.View().ShowChecks, shown);
    EXPECT_TRUE(Host.Messages.empty()) << Messages();
    const std::vector<std::string> rows = ListRows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], "Fehler||Das Angebot (DA 84) enthält keinen einzigen Preis.");
    EXPECT_EQ(rows[1], "Fehler||Das Angebot (DA 84) nennt keinen Bieter (Firmenname fehlt).");
    EXPECT_EQ(rows[2], "Warnung|01.01.0010|Die Position hat keinen Einheitspreis.");
    // The summary names the bid that would be written: the tender's .P83 name with .P84.
    EXPECT_EQ(S8(Editor.Checks().Summary()).rfind("Angebot Rohbau_Kita.P84: 2 Fehler, ", 0), 0u);

    // A finding without an OZ has no row to go to; one with an OZ selects that position's row and
    // its EP column.
    EXPECT_FALSE(Editor.GotoFinding(0)); // names no position
    EXPECT_TRUE(Editor.GotoFinding(2));
    EXPECT_EQ(Editor.View().SelectedRow, RowOfOZ(u"01.01.0010"));
    EXPECT_EQ(Editor.View().SelectedCol, lcEP);

    // Priced and with a bidder the bid is clean; another LV clears the list.
    AppSettings.BieterName1 = u"Bau GmbH";
    PriceAll();
    Editor.CmdCheckBid();
    // Once priced and with a bidder, only the note on the contingency position is left; opening
    // another LV empties the list.
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Hinweis|01.01.0030|Bedarfsposition ohne GB: zählt nicht zur Angebotssumme."}));
    Open(CopyOfSample("Neubau_Kita.X83"));
    EXPECT_EQ(Editor.Checks().RowCount(), 0);
}

TEST_F(EditorCheck, ExportShowsTheCheckFehlerAndMayGoOn)
{
    // A unit longer than GAEB allows is a Fehler of the check only.
    Open(CopyOfSample("Rohbau_Kita.P83"));
    AppSettings.BieterName1 = u"Bau GmbH";
    PriceAll();
    // "Quadratmeter" has 12 characters, more than the 4 allowed for a unit.
    ItemOfOZ(u"01.01.0010")->SetME(u"Quadratmeter");
    const std::string bid = Dir + "/Angebot.P84";
    Host.AnswerFile(bid);
    // Answers are used in order: No to the check's warning stops the export, so no file is
    // written.
    Host.MessageAnswers = {TDlgButton::No};
    Editor.CmdExport();
    ASSERT_EQ(Host.Messages.size(), 1u) << Messages();
    EXPECT_EQ(Host.Messages[0].Type, TDlgType::Warning);
    EXPECT_EQ(Host.Messages[0].Default, TDlgButton::No);
    EXPECT_EQ(S8(Host.Messages[0].Text), "Die Prüfung des Angebots fand einen Fehler:\r\n"
                                         "OZ 01.01.0010: Die Einheit „Quadratmeter“ ist länger als 4 Zeichen.\r\n\r\n"
                                         "Trotzdem exportieren?");
    EXPECT_FALSE(FileExists(bid));
    EXPECT_TRUE(Editor.Checks().HasErrors()); // the list holds them too

    Host.AnswerFile(bid);
    // Yes continues past the check and No declines "Ordner anzeigen?"; messages pile up across
    // both exports, so the result is the third.
    Host.MessageAnswers = {TDlgButton::Yes, TDlgButton::No};
    Editor.CmdExport();
    EXPECT_TRUE(FileExists(bid));
    ASSERT_EQ(Host.Messages.size(), 3u) << Messages();
    EXPECT_TRUE(Host.Messages[2].Text.starts_with(u"Die Angebotsdatei wurde erstellt:")) << Messages();
}

TEST_F(EditorCheck, SchemaFolderOfTheSettingsChecksTheXmlBid)
{
    // The schema folder must survive a save and reload of the settings.
    AppSettings.XsdDir = Dir + "/leer";
    AppSettings.Save();
    TAppSettings read(AppSettings.FileName());
    read.Load();
    EXPECT_EQ(read.XsdDir, Dir + "/leer");

    Open(CopyOfSample("Neubau_Kita.X83"));
    AppSettings.BieterName1 = u"Bau GmbH";
    PriceAll();
    Editor.CmdCheckBid();
    // An empty folder holds no schema for the bid's namespace: told as a Hinweis.
    const std::vector<std::string> rows = ListRows();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& Row) {
        return Row.starts_with("Hinweis||Kein Schema für den Namensraum „http://www.gaeb.de/GAEB_DA_XML/DA84/3.3“");
    })) << S8(FindingsReport(Editor.Checks().Findings()));
    // Runs only where shared GAEB schemas are present; with them, the bid must give no schema
    // findings at all.
    if (SharedAvailable("gaeb-xsd")) {
        AppSettings.XsdDir = SharedPath("gaeb-xsd");
        Editor.CmdCheckBid();
        EXPECT_FALSE(Editor.Checks().HasErrors()) << S8(FindingsReport(Editor.Checks().Findings()));
        for (const TFinding& f : Editor.Checks().Findings())
            EXPECT_NE(f.Area, TCheckArea::Schema) << S8(f.Text);
    }
}
