#pragma once

// The GAEB DA XML writer. The output is built as text, element by element;
// unchanged texts and the client block of a document read from XML are given
// back as the markup the reader stored.

#include "model/GaebModel.h"
#include "write/GaebWriter.h"
#include "write/WriterText.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the schema of one exchange phase has a place for.
struct TXmlPhaseRules {
    bool PrjCur = true;     // PrjInfo/Cur, CurLbl
    bool Own = true;        // Award/OWN
    bool Ctr = true;        // Award/CTR
    bool AddText = true;    // Award/AddText
    bool BoQLabels = true;  // BoQInfo/LblBoQ (required), Date, OutlCompl (required)
    bool LabelsRequired = true; // LblBoQ, Date, OutlCompl and LblTx even when empty
    bool BoQTotals = true;  // BoQInfo/Totals
    bool CtgyLabel = true;  // BoQCtgy/LblTx (required)
    bool CtgyTotals = true; // BoQCtgy/Totals
    bool CtgyTotalsRequired = false;
    bool ItemMarks = true;  // Item/ALNGroupNo, ALNSerNo, Provis
    bool QU = true;         // Item/QU
    bool QURequired = false;
    bool Texts = true;      // Item and Remark descriptions with short and long text
};

class TXmlWriter {
public:
    // The file text: the XML declaration, CR LF, the root element on one line,
    // CR LF, dated AStamp. The document is not changed. AWarnings, when
    // given, learns every value cut to the length the schema allows.
    std::u16string Execute(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp,
        std::vector<std::u16string>* AWarnings = nullptr);
    // The same text as UTF-8, encoded piece by piece as it is built, so that
    // the text of a large file is never held twice.
    TBytes ExecuteUtf8(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp,
        std::vector<std::u16string>* AWarnings = nullptr);

private:
    void Run(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp);
    void Emit(std::u16string_view Text) { FText.Put(Text); }
    // The stored markup of a text: Text gives it, AppendUtf8 writes it as UTF-8.
    void EmitRaw(const TGaebItem& Item, std::u16string (*Text)(const TGaebItem&),
        void (*AppendUtf8)(std::string&, const TGaebItem&));
    // Text with the escapes of XML character data.
    void EmitEscaped(std::u16string_view Text);
    void EmitElem(std::u16string_view Name, std::u16string_view Value);
    std::u16string NewId(char16_t Prefix);
    // Value cut to the schema's MaxChars characters; a cut goes on the
    // warnings with Field (what and where) and the whole value.
    // AsInSource: the value stands so in the file the document was read
    // from; it is written whole.
    std::u16string_view Fit(std::u16string_view Value, std::size_t MaxChars, std::u16string_view Field,
        bool AsInSource = false);
    // The source's element at Path (from the root, local names) holds Value.
    bool SourceHolds(std::initializer_list<std::string_view> Path, std::u16string_view Value) const;
    // The unit (QU) cut to its 4 characters unless the source held it so; the positions of each cut unit
    // are gathered and named by WarnUnitCuts in one warning.
    std::u16string_view FitUnit(const TGaebItem& Item);
    void WarnUnitCuts();
    static constexpr std::size_t kUnitChars = 4;
    // Long and short text; Required for remarks, else left out when both are
    // empty. DetailTxt is the stored markup of an unchanged text, else the paragraphs.
    void EmitDescription(const TGaebItem& Item, bool Required);
    // The stored description with only the changed text complements written
    // anew; false when that cannot be done (then EmitDescription writes the text).
    bool EmitPatchedDescription(const TGaebItem& Item);
    // A bid's description: the bidder's entries of the long text alone, as
    // TextComplement elements of DetailTxt; nothing when the text has none.
    void EmitBidderEntries(const TGaebItem& Item);
    // OutlineText: the stored markup of an unchanged text, else the plain line.
    bool HasOutlineText(const TGaebItem& Item) const;
    void EmitOutlineText(const TGaebItem& Item);

    void WriteHeader();
    void WriteAward();
    void WriteBoQInfo();
    void WriteList(const std::vector<std::unique_ptr<TGaebItem>>& Items);
    void WriteCtgy(const TGaebItem& Item);
    void WriteItem(const TGaebItem& Item);
    void WriteRemark(const TGaebItem& Item);
    void WriteTotals(double Value);

    TWriterText FText;
    std::u16string& SB = FText.Text; // the text being built
    TBytes Out; // the UTF-8 written so far, when encoding
    const TGaebDoc* Doc = nullptr;
    TGaebWriteMode Mode = wmSave;
    TDateTime Stamp;          // date and time of writing
    bool Prices = false;
    bool FromXml = false;
    int NextId = 0;
    std::u16string Currency;
    std::u16string Phase;     // exchange phase written into the file: 84 for a bid
    std::u16string Namespace; // default namespace of the root element
    std::u16string Version;   // schema version taken from the namespace
    TXmlPhaseRules Rules;
    std::vector<int> Lens;    // the OZ breakdown written, see BreakdownFor
    std::vector<std::u16string>* Warnings = nullptr; // values cut to the schema's lengths
    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> FUnitCuts; // unit, OZs of its positions
    std::size_t FMoreUnitCuts = 0; // positions whose unit was cut beyond the units told one by one
};
