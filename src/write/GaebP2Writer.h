#pragma once

// The GAEB 2000 writer. A document read from GAEB 2000 is written over its own
// block tree: blocks and keys the model does not hold are copied unchanged and
// unchanged texts are given back as read.

#include "model/GaebModel.h"
#include "read/P2Node.h"
#include "write/GaebWriter.h"
#include "write/WriterText.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class TP2Writer {
public:
    // The file text, lines ending in CR LF, dated AStamp. The document is not changed.
    std::u16string Execute(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp);
    // The same text in Windows-1252, encoded piece by piece as it is built, so
    // that the text of a large file is never held as a whole; Warnings, when
    // given, learns the characters written as "?".
    TBytes ExecuteBytes(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp,
        std::vector<std::u16string>* Warnings);

private:
    using TNames = std::initializer_list<std::string_view>; // names in the source tree, ASCII

    void Run(const TGaebDoc& ADoc, TGaebWriteMode AMode, const TDateTime& AStamp);

    void WriteLine(std::u16string_view Text);
    void BeginBlock(std::u16string_view Name);
    void EndBlock(std::u16string_view Name);
    // A block of the source tree, named as there.
    void BeginBlock(const TP2Node& Node);
    void EndBlock(const TP2Node& Node);
    void WriteKey(std::u16string_view Key, std::u16string_view Value);
    void CopyKeys(const TP2Node* Node, TNames Excluded);
    void CopyKey(const TP2Node& Node, std::string_view Key, std::string_view Value);
    void CopyNode(const TP2Node* Node);
    const TP2Node* SourceNode(const TGaebItem& Item) const;
    // The long text under Key: the item's raw text as read, or its paragraphs
    // as RTF. Before runs first, and only when there is a text; false when
    // there is none and nothing was written.
    bool WriteLangtext(const TGaebItem& Item, std::u16string_view Key, const std::function<void()>& Before);
    // Notes on the warnings that a picture of the text at Place is left out.
    void PictureLost(const TRichPara& Para, std::u16string_view Place);
    // The short text to write, in Scratch: the item's raw text as read, or a new one.
    std::u16string_view KurztextOut(const TGaebItem& Item, std::u16string& Scratch) const;
    // The short text written anew from Kurztext: a plain value, or RTF for
    // characters that Windows-1252 lacks.
    std::u16string_view NewKurztext(const TGaebItem& Item, std::u16string& Scratch) const;
    // The source's "USt" of an LV without prices, and its "Summe" and
    // "SummeBrutto" while they are zero (save only).
    void CopySums(const TP2Node* Node);

    void WriteHeader();
    void WriteVergabe();
    void WriteLVInfo();
    void WriteItems(const std::vector<std::unique_ptr<TGaebItem>>& Items);
    void WriteBereich(const TGaebItem& Item);
    void WritePositionBid(const TGaebItem& Item);
    void WritePositionSave(const TGaebItem& Item);
    // EP and GB: a stored total price alone (a lump sum) is kept; a unit price still rules.
    void WritePrices(const TGaebItem& Item);
    void WriteHinweis(const TGaebItem& Item);

    std::vector<std::u16string>* FWarnings = nullptr; // what the file cannot hold; may be none
    TWriterText FText;
    std::u16string& SB = FText.Text; // the text being built
    std::u16string FKey, FValue; // a copied key, decoded; kept for their room
    int Ind = 0;
    const TGaebDoc* Doc = nullptr;
    TGaebWriteMode Mode = wmSave;
    TDateTime Stamp;          // date and time of writing
    bool Prices = false;
    bool FromP2 = false;
    std::u16string Currency;
    std::vector<int> Lens; // the OZ breakdown written, see BreakdownFor
    const TP2Node* SrcGaeb = nullptr;
    const TP2Node* SrcGaebInfo = nullptr;
    const TP2Node* SrcPrjInfo = nullptr;
    const TP2Node* SrcVergabe = nullptr;
    const TP2Node* SrcVergabeInfo = nullptr;
    const TP2Node* SrcLVInfo = nullptr;
};
