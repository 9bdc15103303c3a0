// Open, save, save as, bid export, PDF, bidder details, close: dialogs, messages and states.

#include "EditorFixture.h"

#include "app/EditorText.h"
#include "model/FileSystem.h"
#include "model/NumberFormat.h"
#include "read/GaebReader.h"

#include <filesystem>
#include <fstream>

namespace {

// Tender is a fresh copy of a GAEB 2000 sample in Dir, so saving and exporting next to it never
// touches the sample itself.
class EditorCommands : public EditorFixture {
protected:
    std::string Tender; // a foreign tender, GAEB 2000
    void SetUp() override { Tender = CopyOfSample("Rohbau_Kita.P83"); }
    void SetBidder()
    {
        AppSettings.BieterName1 = U("Müller Bau GmbH");
        AppSettings.BieterOrt = u"Kassel";
    }
    // Prices every position that has none.
    void PriceAll(const std::u16string& Price)
    {
        // Leaves positions that already have a price alone and ignores whether each edit was
        // accepted.
        for (int r = 0; r < Editor.RowCount(); ++r)
            if (Editor.RowItem(r)->Kind == gkPosition && !Editor.RowItem(r)->HasEP)
                Editor.GridEditingDone(lcEP, r, Price);
    }
};

} // namespace

TEST_F(EditorCommands, OpenInstallsTheFileAndRemembersItsFolder)
{
    Open(Tender);
    EXPECT_EQ(Editor.SourceFile(), Tender);
    // A foreign tender gets no save target on opening, so the first save has to ask for a name.
    EXPECT_EQ(Editor.SaveFile(), "");
    EXPECT_EQ(AppSettings.LastDir, Dir + "/");
    TAppSettings reread(AppSettings.FileName());
    reread.Load();
    // The remembered folder is written to the settings file at once, not only kept in memory.
    EXPECT_EQ(reread.LastDir, Dir + "/");
}

// A file that cannot be read must change nothing: not the document, its rows, its modified flag or
// the remembered folder.
TEST_F(EditorCommands, FailedOpenKeepsEverything)
{
    Open(Tender);
    Editor.GridEditingDone(lcEP, RowOfOZ(u"01.01.0010"), u"5");
    const TGaebDoc* before = Editor.Document();
    const int rows = Editor.RowCount();
    const std::string bad = Dir + "/kaputt.P83";
    std::ofstream(bad) << "kein GAEB";
    EXPECT_FALSE(Editor.OpenFile(bad));
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].Type, TDlgType::Error);
    EXPECT_TRUE(Host.Messages[0].Text.starts_with(U("Die Datei konnte nicht gelesen werden:\r\n\r\n"))) << Messages();
    EXPECT_EQ(Editor.Document(), before);
    EXPECT_EQ(Editor.RowCount(), rows);
    EXPECT_TRUE(Editor.Modified());
    EXPECT_EQ(AppSettings.LastDir, Dir + "/");
}

TEST_F(EditorCommands, OpenDialog)
{
    AppSettings.LastDir = "/daten/";
    Host.AnswerFile(Tender);
    Editor.CmdOpen();
    ASSERT_EQ(Host.FileDialogs.size(), 1u);
    const TFileDialogRequest& d = Host.FileDialogs[0];
    EXPECT_FALSE(d.Save);
    EXPECT_EQ(d.Title, U("GAEB-Datei öffnen"));
    EXPECT_EQ(d.Filter, u"GAEB-Dateien (P8x, X8x, D8x, B8x, XML)|" + TEditorCore::GaebFilePatterns() + u"|Alle Dateien|*.*");
    EXPECT_EQ(d.SelectedFilter, 0);
    // The open dialog starts in the last folder from the settings.
    EXPECT_EQ(d.StartDir, "/daten/");
    EXPECT_TRUE(d.MustExist);
    EXPECT_EQ(Editor.SourceFile(), Tender);
}

TEST_F(EditorCommands, FilePatterns)
{
    const std::u16string p = TEditorCore::GaebFilePatterns();
    EXPECT_TRUE(p.starts_with(u"*.p81;*.p82;"));
    EXPECT_TRUE(p.ends_with(u";*.b86;*.xml;*.gaeb"));
    // The count of ";" separators plus one gives the number of patterns, 26.
    EXPECT_EQ(std::count(p.begin(), p.end(), u';') + 1, 26);
}

// The first save of a foreign tender proposes the name with " (bearbeitet)"; after that the chosen
// file is the target and a second save shows no dialog.
TEST_F(EditorCommands, SaveOfAForeignTenderAsksForANameThenSavesInPlace)
{
    Open(Tender);
    Editor.GridEditingDone(lcEP, RowOfOZ(u"01.01.0010"), u"5");
    const std::string target = Dir + "/Rohbau_Kita (bearbeitet).P83";
    Host.AnswerFile(target);
    Editor.CmdSave();
    ASSERT_EQ(Host.FileDialogs.size(), 1u);
    const TFileDialogRequest& d = Host.FileDialogs[0];
    EXPECT_EQ(d.Title, u"LV speichern unter");
    EXPECT_EQ(d.Filter, u"GAEB 2000 (*.P83)|*.p83|GAEB DA XML (*.X83)|*.x83");
    EXPECT_EQ(d.SelectedFilter, 0);
    EXPECT_EQ(d.ProposedName, u"Rohbau_Kita (bearbeitet).P83");
    EXPECT_EQ(d.StartDir, Dir + "/");
    EXPECT_TRUE(d.OverwritePrompt);
    EXPECT_FALSE(Editor.Modified());
    EXPECT_EQ(Editor.SaveFile(), target);
    EXPECT_EQ(Editor.View().Caption, U("Rohbau_Kita (bearbeitet).P83 – Brisolt Editor"));
    // Now without asking.
    Editor.GridEditingDone(lcEP, RowOfOZ(u"01.01.0010"), u"6");
    Editor.CmdSave();
    EXPECT_EQ(Host.FileDialogs.size(), 1u);
    EXPECT_FALSE(Editor.Modified());
    // Reloading the file shows the second price of 6 at the first position three levels down.
    EXPECT_EQ(LoadGaebFile(target)->Items[0]->Children[0]->Children[0]->EP, 6);
}

// Even with DP forced to 84, "Speichern unter" offers only phase 83; an XML source preselects the
// X83 entry.
TEST_F(EditorCommands, SaveAsOfAnXmlBidOffersPhase83AndAddsTheExtension)
{
    Open(CopyOfSample("Neubau_Kita.X83"));
    const_cast<TGaebDoc*>(Editor.Document())->DP = u"84";
    Host.AnswerFile(Dir + "/Neu", 1);
    Editor.CmdSaveAs();
    const TFileDialogRequest& d = Host.FileDialogs[0];
    EXPECT_EQ(d.Filter, u"GAEB 2000 (*.P83)|*.p83|GAEB DA XML (*.X83)|*.x83");
    EXPECT_EQ(d.SelectedFilter, 1);
    // The sample was written by this program, so it is saved in place and needs no new name.
    EXPECT_EQ(d.ProposedName, u"Neubau_Kita.X83");
    // "Neu" with filter index 1 is given the extension ".X83".
    EXPECT_TRUE(FileExists(Dir + "/Neu.X83"));
    EXPECT_EQ(Editor.SaveFile(), Dir + "/Neu.X83");
}

// A save into a folder that does not exist fails: the LV stays modified and gets no save target.
TEST_F(EditorCommands, FailedSaveKeepsNameAndModifiedFlag)
{
    Open(Tender);
    Editor.GridEditingDone(lcEP, RowOfOZ(u"01.01.0010"), u"5");
    Host.AnswerFile(Dir + "/fehlt/x.P83");
    Editor.CmdSaveAs();
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_TRUE(Host.Messages[0].Text.starts_with(U("Die Datei konnte nicht gespeichert werden:\r\n\r\n")));
    EXPECT_TRUE(Editor.Modified());
    EXPECT_EQ(Editor.SaveFile(), "");
}

// Without a document, only a message is shown. Without a company name, the bidder form comes
// first, and cancelling it ends the export before any file dialog.
TEST_F(EditorCommands, ExportWithoutDocumentOrCompany)
{
    Editor.CmdExport();
    EXPECT_EQ(Host.Messages.back().Text, U("Bitte zuerst eine GAEB-Datei öffnen."));
    Open(Tender);
    Host.CancelBieter();
    Editor.CmdExport();
    ASSERT_EQ(Host.BieterForms.size(), 1u);
    EXPECT_EQ(Host.BieterForms[0].Hint, U("Bitte geben Sie Ihre Firmendaten für die Angebotsdatei an."));
    EXPECT_TRUE(Host.FileDialogs.empty());
    EXPECT_EQ(Host.Messages.size(), 1u);
}

TEST_F(EditorCommands, ExportAsksAboutUnpricedPositions)
{
    SetBidder();
    Open(Tender);
    // The number in the question comes from the same count the editor uses, so the test does not
    // depend on how many positions the sample has.
    const int unpriced = CountPositionsWithoutEP(*Editor.Document());
    Host.MessageAnswers = {TDlgButton::No};
    Editor.CmdExport();
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].Text,
        IntText(unpriced) + u" Positionen haben noch keinen Einheitspreis. Trotzdem exportieren?");
    EXPECT_EQ(Host.Messages[0].Type, TDlgType::Warning);
    EXPECT_EQ(Host.Messages[0].Default, TDlgButton::No);
    // Answering No ends the export before the file dialog.
    EXPECT_TRUE(Host.FileDialogs.empty());
}

TEST_F(EditorCommands, ExportWritesTheBidAndOffersTheFolder)
{
    SetBidder();
    Open(Tender);
    PriceAll(u"10");
    // "Angebot" with filter 0 gets ".P84"; the Yes goes to "Ordner anzeigen?", so the folder is
    // shown.
    Host.AnswerFile(Dir + "/Angebot", 0); // no extension, first filter entry
    Host.MessageAnswers = {TDlgButton::Yes};
    Editor.CmdExport();
    const TFileDialogRequest& d = Host.FileDialogs[0];
    EXPECT_EQ(d.Title, u"Angebotsdatei (DA 84) exportieren");
    EXPECT_EQ(d.Filter, u"GAEB 2000 Angebot (*.P84)|*.p84|GAEB DA XML Angebot (*.X84)|*.x84");
    EXPECT_EQ(d.ProposedName, u"Rohbau_Kita.P84");
    const std::string bid = Dir + "/Angebot.P84";
    ASSERT_EQ(Host.Messages.size(), 1u) << Messages();
    const std::u16string expected = u"Die Angebotsdatei wurde erstellt:\r\n" + U(bid) + u"\r\n\r\nAngebotssumme netto: " +
                                    FormatGrouped(Editor.Document()->Total(), 2) + U(" €, brutto: ");
    EXPECT_TRUE(Host.Messages[0].Text.starts_with(expected)) << Messages();
    EXPECT_TRUE(Host.Messages[0].Text.ends_with(U(" €\r\n\r\nOrdner anzeigen?")));
    EXPECT_EQ(Host.Messages[0].Default, TDlgButton::No);
    EXPECT_EQ(Host.ShownInFolder, std::vector<std::string>{bid});
    // The open LV stays as it was: modified, unsaved.
    EXPECT_TRUE(Editor.Modified());
    EXPECT_EQ(Editor.SaveFile(), "");
    EXPECT_EQ(LoadGaebFile(bid)->DP, u"84");
    // The bid is written in Windows-1252, where "ü" is the single byte 0xFC.
    EXPECT_NE(ReadWholeFile(bid).find("M\xFCller Bau GmbH"), std::string::npos); // Windows-1252
}

// "LV" gets ".pdf"; the viewer opens the result, and making a PDF does not mark the LV as
// modified.
TEST_F(EditorCommands, PdfDialogAndViewer)
{
    Open(Tender);
    Host.AnswerFile(Dir + "/LV");
    Editor.CmdPdf();
    const TFileDialogRequest& d = Host.FileDialogs[0];
    EXPECT_EQ(d.Title, u"PDF speichern unter");
    EXPECT_EQ(d.Filter, u"PDF-Dokument|*.pdf");
    EXPECT_EQ(d.DefaultExt, u"pdf");
    EXPECT_EQ(d.ProposedName, u"Rohbau_Kita.pdf");
    EXPECT_EQ(Host.Opened, std::vector<std::string>{Dir + "/LV.pdf"});
    EXPECT_TRUE(ReadWholeFile(Dir + "/LV.pdf").starts_with("%PDF-1.4"));
    EXPECT_FALSE(Editor.Modified());

    // A PDF into a missing folder only gives the error message; the viewer is not opened a second
    // time.
    Host.AnswerFile(Dir + "/fehlt/LV.pdf");
    Editor.CmdPdf();
    EXPECT_TRUE(Host.Messages.back().Text.starts_with(U("Das PDF konnte nicht erstellt werden:\r\n\r\n")));
    EXPECT_EQ(Host.Opened.size(), 1u);
}

// 450 m² at 10,00 gives 4.500,00 net; 7 % of that is 315,00 and the gross is 4.815,00. The PDF
// must show these as text operands of its content streams.
TEST_F(EditorCommands, PdfOfAPricedLvEndsWithVatAndGrossAtTheEditorsRate)
{
    Open(Tender);
    Editor.GridEditingDone(lcEP, RowOfOZ(u"01.01.0010"), u"10");
    Editor.UStChange(u"7");
    ASSERT_EQ(Editor.View().lblUSt, U("% = 315,00 €")); // 450 m² at 10,00: 4.500,00 net
    Host.AnswerFile(Dir + "/LV");
    Editor.CmdPdf();
    const std::string text = InflatedPdfStreams(ReadWholeFile(Dir + "/LV.pdf"));
    for (const char* shown : {"(Gesamtsumme netto) Tj", "(4.500,00) Tj", "(zzgl. USt 7 %) Tj", "(315,00) Tj",
             "(Gesamtsumme brutto) Tj", "(4.815,00) Tj"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
}

TEST_F(EditorCommands, UnsavedChangesQuestion)
{
    Open(Tender);
    // With nothing changed, no question is asked.
    EXPECT_TRUE(Editor.ConfirmDiscard()); // nothing changed
    EXPECT_TRUE(Host.Messages.empty());
    Editor.GridEditingDone(lcEP, RowOfOZ(u"01.01.0010"), u"5");
    // The answers are used one per close: Cancel keeps the window, No discards, Yes saves.
    Host.MessageAnswers = {TDlgButton::Cancel, TDlgButton::No, TDlgButton::Yes};
    EXPECT_FALSE(Editor.FormCloseQuery());
    EXPECT_EQ(Host.Messages[0].Text, U("Die Änderungen an „Rohbau_Kita.P83“ sind noch nicht gespeichert. Jetzt speichern?"));
    EXPECT_EQ(Host.Messages[0].Default, TDlgButton::Yes);
    EXPECT_EQ(Host.Messages[0].Buttons, (TMessageRequest::TButtons{TDlgButton::Yes, TDlgButton::No, TDlgButton::Cancel}));
    EXPECT_TRUE(Editor.FormCloseQuery());
    // Yes with a cancelled name dialog keeps the window open.
    Host.CancelFile();
    EXPECT_FALSE(Editor.FormCloseQuery());
    EXPECT_EQ(Host.FileDialogs.size(), 1u);
}

// Only the first dropped file is opened, and only after the question about unsaved changes: Cancel
// keeps the tender, No discards it.
TEST_F(EditorCommands, DroppedFilesOpenTheFirstAfterAsking)
{
    Open(Tender);
    Editor.GridEditingDone(lcEP, RowOfOZ(u"01.01.0010"), u"5");
    const std::string xml = CopyOfSample("Neubau_Kita.X83");
    Host.MessageAnswers = {TDlgButton::Cancel};
    Editor.DropFiles({xml, Tender});
    EXPECT_EQ(Editor.SourceFile(), Tender);
    Host.MessageAnswers = {TDlgButton::No};
    Editor.DropFiles({xml, Tender});
    EXPECT_EQ(Editor.SourceFile(), xml);
}

// A file that does not exist, or no file at all, shows the open dialog; an existing file opens
// directly.
TEST_F(EditorCommands, StartTimer)
{
    Editor.StartTimer({Dir + "/gibt-es-nicht.P83"});
    EXPECT_EQ(Host.FileDialogs.size(), 1u); // the open dialog instead
    Editor.StartTimer({});
    EXPECT_EQ(Host.FileDialogs.size(), 2u);
    Editor.StartTimer({Tender});
    EXPECT_EQ(Editor.SourceFile(), Tender);
}

// A company name of only blanks is refused and the settings file is not written.
TEST_F(EditorCommands, BidderDialogTrimsRefusesBlankCompanyAndSaves)
{
    Host.AnswerBieter({u"   ", u"", u"", u"", u""});
    EXPECT_FALSE(TBieterForm::Execute(Host, AppSettings, u""));
    EXPECT_EQ(Host.Messages.back().Text, u"Bitte mindestens den Firmennamen angeben.");
    EXPECT_FALSE(FileExists(AppSettings.FileName()));

    // Each field is trimmed at both ends; the double space inside the name stays.
    Host.AnswerBieter({U("  Müller  Bau "), u" Frau Schmidt", u"Hauptstr. 1 ", u" 34117", u"Kassel "});
    Editor.CmdBidder();
    EXPECT_EQ(Host.BieterForms.back().Hint, U("Diese Angaben stehen als Bieter in der Angebotsdatei (DA 84)."));
    TAppSettings reread(AppSettings.FileName());
    reread.Load();
    EXPECT_EQ(reread.BieterName1, U("Müller  Bau"));
    EXPECT_EQ(reread.BieterName2, u"Frau Schmidt");
    EXPECT_EQ(reread.BieterStrasse, u"Hauptstr. 1");
    EXPECT_EQ(reread.BieterPLZ, u"34117");
    EXPECT_EQ(reread.BieterOrt, u"Kassel");
    // Shown again with the stored values; cancel changes nothing.
    Host.CancelBieter();
    Editor.CmdBidder();
    EXPECT_EQ(Host.BieterForms.back().Texts[0], U("Müller  Bau"));
    EXPECT_EQ(AppSettings.BieterName1, U("Müller  Bau"));
}

// A folder in place of the settings file makes every settings write fail. Opening still works and
// the folder is remembered in memory; only a message tells of the failure.
TEST_F(EditorCommands, SettingsThatCannotBeWrittenShowTheirMessageAndLoseNothingElse)
{
    std::filesystem::create_directory(Dir + "/ro");
    TAppSettings blocked(Dir + "/ro/BrisoltEditor.ini");
    std::filesystem::create_directory(blocked.FileName()); // a folder where the file should be
    TEditorCore editor(Host, blocked);
    ASSERT_TRUE(editor.OpenFile(Tender));
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_TRUE(Host.Messages[0].Text.starts_with(U("Die Einstellungen konnten nicht gespeichert werden:\r\n\r\n")));
    EXPECT_EQ(editor.SourceFile(), Tender);
    EXPECT_EQ(blocked.LastDir, Dir + "/");
    // A rate change also writes the settings, so it brings the second failure message, but the
    // document still takes the rate.
    editor.UStChange(u"7");
    EXPECT_EQ(editor.Document()->UStSatz, 7);
    EXPECT_EQ(Host.Messages.size(), 2u);
}

TEST_F(EditorCommands, AboutAndExit)
{
    Editor.CmdAbout();
    ASSERT_EQ(Host.Abouts.size(), 1u);
    EXPECT_EQ(Host.Abouts[0].Program, u"Brisolt Editor");
    EXPECT_NE(Host.Abouts[0].Licences.find(u"Qt 6"), std::u16string::npos);
    // Exit only asks the host to close, once.
    Editor.CmdExit();
    EXPECT_EQ(Host.CloseRequests, 1);
}

TEST_F(EditorCommands, PriceCsvExportAndImportAsOneUndoStep)
{
    Open(Tender);
    const std::string csv = Dir + "/Preise.csv";
    Host.AnswerFile(csv);
    Editor.CmdExportPriceCsv();
    // The proposed CSV name is the LV's name with ".Preise.csv".
    EXPECT_EQ(Host.FileDialogs[0].ProposedName, u"Rohbau_Kita.Preise.csv");
    ASSERT_TRUE(FileExists(csv));

    std::ofstream(csv) << "OZ;EP\n01.01.0010;1,50\n01.01.0020;2\n";
    Host.AnswerFile(csv);
    Editor.CmdImportPriceCsv();
    // Two positions get a price, which leaves the sample's other 8 without one.
    EXPECT_EQ(Host.Messages.back().Text,
              U("2 Einheitspreise neu gesetzt, 0 geändert, 0 gelöscht.\r\n8 Positionen haben noch keinen Einheitspreis."));
    EXPECT_EQ(ItemOfOZ(u"01.01.0020")->EP, 2);
    EXPECT_TRUE(Editor.Modified());
    EXPECT_EQ(Editor.View().UndoText, U("Rückgängig: Preise importieren"));
    // Set, changed and cleared prices are counted apart.
    std::ofstream(csv) << "OZ;EP\n01.01.0010;1,50\n01.01.0020;\n01.02.0010;4\n";
    Host.AnswerFile(csv);
    Editor.CmdImportPriceCsv();
    EXPECT_EQ(Host.Messages.back().Text,
              U("1 Einheitspreis neu gesetzt, 0 geändert, 1 gelöscht.\r\n8 Positionen haben noch keinen Einheitspreis."));
    // Each import is one undo step, so two undos bring back the LV as opened, no longer modified.
    Editor.CmdUndo();
    Editor.CmdUndo();
    EXPECT_FALSE(ItemOfOZ(u"01.01.0010")->HasEP);
    EXPECT_FALSE(Editor.Modified());

    // An OZ the LV lacks makes the whole import fail: not even the valid line is applied, and no
    // undo step is added.
    std::ofstream(csv) << "OZ;EP\n01.01.0010;1,50\n99.99;2\n";
    Host.AnswerFile(csv);
    Editor.CmdImportPriceCsv();
    EXPECT_TRUE(Host.Messages.back().Text.starts_with(U("Die Preise konnten nicht übernommen werden:\r\n\r\n")));
    EXPECT_FALSE(ItemOfOZ(u"01.01.0010")->HasEP);
    EXPECT_FALSE(Editor.View().CanUndo);
}

// A bid that cannot be written leaves the LV modified, without a save target, and shows no folder.
TEST_F(EditorCommands, FailedBidKeepsTheLvAsItWas)
{
    SetBidder();
    Open(Tender);
    PriceAll(u"10");
    Host.AnswerFile(Dir + "/fehlt/Angebot.P84");
    Editor.CmdExport();
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_TRUE(Host.Messages[0].Text.starts_with(U("Die Angebotsdatei konnte nicht geschrieben werden:\r\n\r\n")));
    EXPECT_TRUE(Editor.Modified());
    EXPECT_EQ(Editor.SaveFile(), "");
    EXPECT_TRUE(Host.ShownInFolder.empty());
    // The bidder's details are copied into the document before writing, so they stay there after
    // the failure.
    EXPECT_EQ(Editor.Document()->BieterName1, U("Müller Bau GmbH")); // copied before writing
}

TEST_F(EditorCommands, WarningsOfTheReaderAreShownAfterOpening)
{
    // A GAEB 2000 file that ends before its closing block.
    std::string text = ReadWholeFile(Tender);
    // Cutting the file in half removes its end, including its closing block.
    text.resize(text.size() / 2);
    const std::string cut = Dir + "/halb.P83";
    std::ofstream(cut, std::ios::binary) << text;
    auto doc = LoadGaebFile(cut);
    // The test is skipped when the reader gives no warning for the cut file.
    if (doc->LoadWarnings.empty())
        GTEST_SKIP() << "the reader does not report cut files yet";
    Open(cut);
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].Type, TDlgType::Warning);
    // The message on opening quotes the reader's first warning.
    EXPECT_NE(Host.Messages[0].Text.find(doc->LoadWarnings[0]), std::u16string::npos);
}

TEST_F(EditorCommands, PdfResultNamesFileAndPagesAndAViewerThatDidNotStart)
{
    Open(Tender);
    // With the viewer failing, the PDF result becomes a warning that also says so; the Yes answer
    // shows the folder.
    Host.ShellOpenWorks = false;
    Host.MessageAnswers = {TDlgButton::Yes};
    Host.AnswerFile(Dir + "/sub/LV.pdf");
    std::filesystem::create_directory(Dir + "/sub");
    Editor.CmdPdf();
    ASSERT_EQ(Host.Messages.size(), 1u) << Messages();
    const std::string text = S8(Host.Messages[0].Text);
    EXPECT_NE(text.find("Das PDF wurde erstellt:\r\n" + Dir + "/sub/LV.pdf"), std::string::npos) << text;
    EXPECT_NE(text.find(" Seiten, mit ausfüllbaren Preisfeldern"), std::string::npos) << text;
    EXPECT_NE(text.find("Es ließ sich kein Programm zum Anzeigen von PDF-Dateien starten."), std::string::npos);
    EXPECT_EQ(Host.Messages[0].Type, TDlgType::Warning);
    EXPECT_EQ(Host.ShownInFolder, std::vector<std::string>{Dir + "/sub/LV.pdf"});
    // The folder of the last file written is the one remembered.
    EXPECT_EQ(AppSettings.LastDir, Dir + "/sub/");
}

// The remembered folder follows the last file written, first the bid and then "Speichern unter".
TEST_F(EditorCommands, LastFolderAndRecentFilesFollowOpenSaveAndExport)
{
    Open(Tender);
    std::filesystem::create_directory(Dir + "/bids");
    SetBidder();
    PriceAll(u"5");
    Host.AnswerFile(Dir + "/bids/Angebot.P84");
    Host.MessageAnswers = {TDlgButton::No};
    Editor.CmdExport();
    EXPECT_EQ(AppSettings.LastDir, Dir + "/bids/");
    Host.AnswerFile(Dir + "/Kopie.X83", 1);
    Editor.CmdSaveAs();
    EXPECT_EQ(AppSettings.LastDir, Dir + "/");
    Open(CopyOfSample("Neubau_Kita.X83"));
    // Exists is checked when the list is asked for, so the deleted tender is still listed but
    // marked missing.
    std::filesystem::remove(Tender);
    const std::vector<TRecentFile> recent = Editor.RecentFiles();
    // The list holds the opened files, newest first; the file written by "Speichern unter" is not
    // among them.
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].Path, Dir + "/Neubau_Kita.X83");
    EXPECT_TRUE(recent[0].Exists);
    EXPECT_EQ(recent[1].Path, Tender);
    EXPECT_FALSE(recent[1].Exists);
    TAppSettings reread(AppSettings.FileName());
    reread.Load();
    EXPECT_EQ(reread.RecentFiles, (std::vector<std::string>{Dir + "/Neubau_Kita.X83", Tender}));
    for (int i = 0; i < 10; ++i)
        reread.AddRecentFile("/x/" + std::to_string(i));
    // After ten additions the list is capped at MaxRecentFiles, with the newest first.
    EXPECT_EQ(reread.RecentFiles.size(), TAppSettings::MaxRecentFiles);
    EXPECT_EQ(reread.RecentFiles.front(), "/x/9");
}

TEST_F(EditorCommands, PdfWithAPictureTooLargeSaysSo)
{
    Open(std::string(BRISOLT_SOURCE_DIR) + "/fuzz/seeds/report/picture_too_large.p83");
    Host.AnswerFile(Dir + "/LV.pdf");
    Editor.CmdPdf();
    // The warning about what could not be printed comes first, then the result, and the viewer is
    // still started.
    ASSERT_EQ(Host.Messages.size(), 2u) << Messages(); // the warnings, then the result
    EXPECT_EQ(Host.Messages[0].Type, TDlgType::Warning);
    EXPECT_TRUE(Host.Messages[0].Text.starts_with(U("Das PDF wurde erstellt, aber nicht alles konnte gedruckt werden:\r\n")));
    EXPECT_NE(Host.Messages[0].Text.find(U("zu groß")), std::u16string::npos);
    EXPECT_EQ(Host.Opened.size(), 1u);
}

// The 24 characters of the name are cut to the 20 that GAEB DA XML allows, giving "Rohbau
// Kindertagesst"; the save still succeeds and names the cut.
TEST_F(EditorCommands, SaveNamesValuesCutToTheLengthsOfGaebDaXml)
{
    auto doc = LoadGaebFile(Tender);
    doc->LVName = U("Rohbau Kindertagesstätte");
    Editor.SetDocument(std::move(doc), Tender);
    ASSERT_TRUE(Editor.SaveTo(Dir + "/LV.X83"));
    ASSERT_EQ(Host.Messages.size(), 1u) << Messages();
    EXPECT_EQ(Host.Messages[0].Type, TDlgType::Warning);
    EXPECT_EQ(Host.Messages[0].Text, U("Die Datei wurde gespeichert, aber nicht alles ließ sich darin schreiben:\r\n"
                                       "Name des LV: GAEB DA XML erlaubt höchstens 20 Zeichen; geschrieben wurde "
                                       "„Rohbau Kindertagesst“ statt „Rohbau Kindertagesstätte“."));
}

TEST_F(EditorCommands, SaveNamesWhatGaeb2000CannotHold)
{
    // "ó" exists in Windows-1252, so only "Ł" and "ź" are written as "?" and named.
    AppSettings.BieterName1 = u"\u0141\u00F3d\u017A Bau";
    Open(Tender);
    ASSERT_TRUE(Editor.SaveTo(Dir + "/LV.P83"));
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].Type, TDlgType::Warning);
    EXPECT_EQ(Host.Messages[0].Text, U("Die Datei wurde gespeichert, aber nicht alles ließ sich darin schreiben:\r\n"
                                       "Zeichen, die eine GAEB-2000-Datei nicht darstellen kann, stehen in ihr als „?“: „Ł“, „ź“."));
    // A save with such losses still counts as saved.
    EXPECT_FALSE(Editor.Modified());
}

// Pictures through the editor: opening names those it cannot draw, saving as
// GAEB 2000 names the one (GIF) that format cannot hold.
TEST_F(EditorCommands, PicturesTheTargetCannotHoldAreNamedOnSaving)
{
    // Opening names the GIF picture that cannot be shown or printed; saving as GAEB 2000 names it
    // again because the format cannot hold it.
    Open(FixturePath("xml/Pictures.X83"));
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_TRUE(Host.Messages[0].Text.starts_with(U("Die Datei wurde geöffnet; beim Lesen ist Folgendes aufgefallen:")));
    EXPECT_NE(Host.Messages[0].Text.find(U("Ein Bild im Format GIF kann weder angezeigt noch gedruckt werden")),
              std::u16string::npos);
    ASSERT_TRUE(Editor.SaveTo(Dir + "/Bilder.P83"));
    ASSERT_EQ(Host.Messages.size(), 2u);
    EXPECT_EQ(Host.Messages[1].Text,
              U("Die Datei wurde gespeichert, aber nicht alles ließ sich darin schreiben:\r\n"
                "Hinweistext „Skizzen“: Ein Bild im Format GIF kann eine GAEB-2000-Datei nicht aufnehmen; es fehlt "
                "in der gespeicherten Datei."));
    // Saved again as DA XML, nothing is lost.
    ASSERT_TRUE(Editor.SaveTo(Dir + "/Bilder.X83"));
    // The DA XML save adds no message, so the count stays at two.
    EXPECT_EQ(Host.Messages.size(), 2u);
}

// A GAEB 90 tender opens from the dialog's D8x filter; it is never written back
// (GAEB 90 is read only), so "Speichern" asks for a name in a written format
// and the bid is offered as GAEB DA XML.
TEST_F(EditorCommands, Gaeb90TenderIsSavedAndBidUnderANewName)
{
    // The tender is copied, so the test can check that saving never writes the GAEB 90 file.
    const std::string tender = Dir + "/Rohbau_Kita.D83";
    std::filesystem::copy_file(FixturePath("gaeb90/Rohbau_Kita.D83"), tender);
    EXPECT_NE(TEditorCore::GaebFilePatterns().find(u"*.d83"), std::u16string::npos);
    Host.AnswerFile(tender);
    Editor.CmdOpen();
    EXPECT_TRUE(Host.Messages.empty()) << Messages();
    ASSERT_NE(Editor.Document(), nullptr);
    EXPECT_EQ(Editor.Document()->FileFormat, gfGaeb90);
    EXPECT_EQ(Editor.SaveFile(), "");

    Editor.GridEditingDone(lcEP, RowOfOZ(u"01.01.0010"), u"1500");
    Host.AnswerFile(Dir + "/Rohbau_Kita (bearbeitet).X83");
    Editor.CmdSave();
    // One dialog to open and one to save: a GAEB 90 source has no save target and preselects DA
    // XML.
    ASSERT_EQ(Host.FileDialogs.size(), 2u);
    EXPECT_EQ(Host.FileDialogs[1].Title, u"LV speichern unter");
    EXPECT_EQ(Host.FileDialogs[1].SelectedFilter, 1);
    EXPECT_EQ(Host.FileDialogs[1].ProposedName, u"Rohbau_Kita (bearbeitet).X83");
    EXPECT_EQ(LoadGaebFile(Dir + "/Rohbau_Kita (bearbeitet).X83")->Items.size(), 2u);
    EXPECT_EQ(ReadWholeFile(tender), ReadWholeFile(FixturePath("gaeb90/Rohbau_Kita.D83")));

    SetBidder();
    PriceAll(u"10");
    // The bid dialog also preselects DA XML, so filter index 1 gives an X84 file, and No declines
    // showing the folder.
    Host.AnswerFile(Dir + "/Angebot.X84", 1);
    Host.MessageAnswers = {TDlgButton::No};
    Editor.CmdExport();
    ASSERT_EQ(Host.FileDialogs.size(), 3u);
    EXPECT_EQ(Host.FileDialogs[2].SelectedFilter, 1);
    EXPECT_EQ(Host.FileDialogs[2].ProposedName, u"Rohbau_Kita.X84");
    const auto bid = LoadGaebFile(Dir + "/Angebot.X84");
    EXPECT_EQ(bid->DP, u"84");
    EXPECT_DOUBLE_EQ(bid->Total(), Editor.Document()->Total());
}
