// The editor on an LV of 20,000 positions (4 ranges of 10 sub-ranges of 500
// positions, long texts of three paragraphs): installing the document with
// its rows and the cells of the first screen, committing a unit price until
// every shown value is current, and undoing the delete of a range of 5,000
// positions.

#include "app/AppSettings.h"
#include "app/EditorCore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

// Answers every question with Yes and every dialog with nothing.
class TBenchHost : public IEditorHost {
public:
    // Every confirmation comes back Yes and no file dialog yields a path, so no benchmark waits on
    // a user.
    TDlgButton ShowMessage(const TMessageRequest&) override { return TDlgButton::Yes; }
    TFileDialogResult ShowFileDialog(const TFileDialogRequest&) override { return {}; }
    bool RunBieterDialog(TBieterForm&) override { return false; }
    void ShowAbout(const TAboutInfo&) override {}
    std::optional<std::u16string> AskText(const TTextRequest&) override { return std::nullopt; }
    bool ShellOpen(const std::string&) override { return true; }
    void ShowInFolder(const std::string&) override {}
    void CloseWindow() override {}
    // A fixed clock, so every run sees the same time.
    TDateTime Now() override { return {2026, 12, 13, 10, 0, 0}; }
};

// Rows one screen shows; ShowScreen builds the cells of this many rows, as a visible grid would.
constexpr int kScreenRows = 40;

// Pads with leading zeros up to Width but never cuts: Number(7, 2) gives "07", Number(120, 2)
// gives "120".
std::u16string Number(int V, std::size_t Width)
{
    std::string s = std::to_string(V);
    s.insert(0, Width > s.size() ? Width - s.size() : 0, '0');
    return std::u16string(s.begin(), s.end());
}

// Builds 4 x 10 x 500 = 20,000 positions under 44 ranges, with OZ parts of 2, 2 and 4 digits, e.g.
// "01.03.0050".
std::unique_ptr<TGaebDoc> Lv20000()
{
    auto d = std::make_unique<TGaebDoc>();
    d->FileFormat = gfP2000;
    d->SourceFormat = u"GAEB 2000";
    d->DP = u"83";
    d->Lens = {2, 2, 4};
    d->Vorbemerkungen = PlainTextToParas(u"Die Vorbemerkungen gelten f\u00FCr alle Positionen.");
    const TRichText langtext = PlainTextToParas(
        u"Stahlbeton f\u00FCr W\u00E4nde, Beton C30/37, einschlie\u00DFlich Schalung beidseitig.\n"
        u"Wanddicke:\t24 cm\n"
        u"Die Bewehrung wird gesondert verg\u00FCtet.");
    for (int a = 1; a <= 4; ++a) {
        d->Items.push_back(std::make_unique<TGaebItem>(gkBereich));
        TGaebItem* ra = d->Items.back().get();
        ra->OZ = Number(a, 2);
        ra->Kurztext = u"Bauabschnitt " + Number(a, 1);
        for (int b = 1; b <= 10; ++b) {
            TGaebItem* rb = ra->AddChild(gkBereich);
            rb->OZ = ra->OZ + u'.' + Number(b, 2);
            rb->Kurztext = u"Gewerk " + Number(b, 1);
            for (int p = 1; p <= 500; ++p) {
                TGaebItem* pos = rb->AddChild(gkPosition);
                pos->OZ = rb->OZ + u'.' + Number(p * 10, 4);
                pos->Kurztext = u"Stahlbetonwand C30/37, d = 24 cm";
                pos->Langtext = langtext;
                pos->Menge = 12.5 + p;
                pos->HasMenge = true;
                pos->ME = u"m2";
                // Every third position stays unpriced (p = 3 has no EP, p = 4 gets 52.5), so
                // totals mix priced and empty rows.
                pos->EP = p % 3 == 0 ? 0 : 48.5 + p;
                pos->HasEP = p % 3 != 0;
            }
        }
    }
    return d;
}

// Sums the cell text lengths of up to kScreenRows rows from FirstRow, clipped at RowCount, plus
// the gross label, giving DoNotOptimize a value that needs every shown cell.
std::size_t ShowScreen(const TEditorCore& E, int FirstRow)
{
    std::size_t chars = 0;
    for (int r = FirstRow; r < FirstRow + kScreenRows && r < E.RowCount(); ++r)
        for (int c = 0; c < LvColumnCount; ++c)
            chars += E.CellText(c, r).size();
    return chars + E.View().lblBrutto.size();
}

// Editor must stay declared after Host and Settings: members are built in declaration order, and
// the editor takes both when constructed.
struct TBenchEditor {
    TBenchHost Host;
    TAppSettings Settings{(std::filesystem::temp_directory_path() / "brisolt-bench-editor.ini").string()};
    TEditorCore Editor{Host, Settings};
};

void BM_SetDocument(benchmark::State& State)
{
    TBenchEditor b;
    for (auto _ : State) {
        // Building the LV is paused; the document is moved into the editor, so each iteration
        // needs a fresh one.
        State.PauseTiming();
        auto doc = Lv20000();
        State.ResumeTiming();
        b.Editor.SetDocument(std::move(doc), "/tmp/bench.P83");
        benchmark::DoNotOptimize(ShowScreen(b.Editor, 0));
    }
    State.counters["rows"] = b.Editor.RowCount();
}
BENCHMARK(BM_SetDocument)->Unit(benchmark::kMillisecond);

// Every cell of every row, as a table filled up front would need.
void BM_AllCellTexts(benchmark::State& State)
{
    TBenchEditor b;
    b.Editor.SetDocument(Lv20000(), "/tmp/bench.P83");
    for (auto _ : State) {
        std::size_t chars = 0;
        // Steps a whole screen at a time, so every row is built exactly once per iteration.
        for (int r = 0; r < b.Editor.RowCount(); r += kScreenRows)
            chars += ShowScreen(b.Editor, r);
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_AllCellTexts)->Unit(benchmark::kMillisecond);

void BM_CommitEP(benchmark::State& State)
{
    TBenchEditor b;
    b.Editor.SetDocument(Lv20000(), "/tmp/bench.P83");
    const int row = b.Editor.RowCount() / 2;
    const int first = row - kScreenRows / 2;
    int i = 0;
    for (auto _ : State) {
        // Alternates "1.234,50" and "99,5" by odd and even i, so every commit sets a price
        // different from the one before.
        b.Editor.GridEditingDone(lcEP, row, ++i % 2 ? u"1.234,50" : u"99,5");
        benchmark::DoNotOptimize(ShowScreen(b.Editor, first));
    }
}
BENCHMARK(BM_CommitEP)->Unit(benchmark::kMicrosecond);

void BM_UndoDeleteRange(benchmark::State& State)
{
    TBenchEditor b;
    b.Editor.SetDocument(Lv20000(), "/tmp/bench.P83");
    b.Editor.ToggleEditMode();
    // Computed once; the undo restores the range each time, so the same row is selected and
    // deleted in every iteration.
    const int row = 1 + static_cast<int>(b.Editor.RowCount() / 4); // the second top-level range
    for (auto _ : State) {
        State.PauseTiming();
        b.Editor.GridSelectCell(1, row);
        b.Editor.DeleteCurrent();
        // A deleted range takes its 10 sub-ranges and 5,000 positions with it, so a row count
        // still above 15,100 means nothing was removed.
        if (b.Editor.RowCount() > 15100)
            State.SkipWithError("the range was not deleted");
        // Only the undo and the redraw of the restored rows are timed; selecting and deleting run
        // paused.
        State.ResumeTiming();
        b.Editor.CmdUndo();
        benchmark::DoNotOptimize(ShowScreen(b.Editor, row));
    }
}
BENCHMARK(BM_UndoDeleteRange)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
