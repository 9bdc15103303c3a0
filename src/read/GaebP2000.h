#pragma once

// GAEB 2000 files (P8x): character set detection, the block parser and the
// document builder.

#include "model/GaebModel.h"
#include "read/P2Node.h"
#include "read/ReadLimits.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The complete bytes of a file in, its text out (UTF-8 BOM, [Zeichensatz] key, else Windows-1252).
std::u16string DecodeP2000Text(std::string_view Bytes);
// Never fails: every text yields a tree. Blocks nested deeper than
// MaxBlockDepth are left out with all they hold; Warnings, when given, gets a
// sentence that counts them. The tree keeps the text as UTF-8.
std::unique_ptr<TP2Node> ParseP2000(std::u16string_view Text, std::vector<std::u16string>* Warnings = nullptr);
// The same for a file in Windows-1252, read from its bytes, which the tree
// takes over: its names and values are views into them, decoded only when
// asked for. Gives the tree that ParseP2000 gives for Cp1252ToString(Bytes).
std::unique_ptr<TP2Node> ParseP2000Cp1252(TBytes Bytes, std::vector<std::u16string>* Warnings = nullptr);
// Raises EGaebError naming the file when it cannot be read.
std::unique_ptr<TGaebDoc> LoadP2000(const std::string& FileName);
// The document of a parsed file; it takes over the tree as its SourceTree.
std::unique_ptr<TGaebDoc> BuildP2000Doc(std::unique_ptr<TP2Node> Root);

// The raw short and long text of an item read from GAEB 2000 (RTF or plain,
// as stored): its KurztextRaw or LangtextRaw when set, otherwise the value in
// its block (Source) that the builder read the text from, decoded. The builder
// leaves both fields empty and the texts in the tree, where they are anyway: a
// text may be as long as the file.
std::u16string P2KurztextRaw(const TGaebItem& Item);
std::u16string P2LangtextRaw(const TGaebItem& Item);
// What those take from the block, undecoded, to measure it: bytes in the
// tree's encoding, at least one per UTF-16 unit of the text, and its line
// feeds. Empty when the item has its own raw text or no block.
std::string_view P2KurztextStored(const TGaebItem& Item);
std::string_view P2LangtextStored(const TGaebItem& Item);

// Builds a document from the block tree of one GAEB 2000 file. Create one per
// file and call Build once. Missing blocks and keys leave fields empty; ranges
// nested deeper than MaxRangeDepth are left out and reported on LoadWarnings.
// The items refer to the blocks of the tree (Source), so the tree must live as
// long as the document; LoadP2000 hands it over to the document as SourceTree.
class TP2Builder {
public:
    // Does not take ownership of Root.
    std::unique_ptr<TGaebDoc> Build(const TP2Node& Root);

private:
    using TItemList = std::vector<std::unique_ptr<TGaebItem>>;

    void BuildItems(const TP2Node& Block, TGaebItem* Parent, TItemList& List);
    // Raw fixed-width ordinal number in, display form (01.02.0010A) out.
    std::u16string FormatOZ(std::u16string_view Raw) const;
    TGaebItem* NewItem(TGaebItemKind Kind, const TP2Node& Block, TGaebItem* Parent, TItemList& List);

    std::vector<int> FLens;  // widths of the OZ parts from the LVGlied blocks, index part left out
    TDroppedItems FDropped; // what lay beyond MaxRangeDepth
};
