#pragma once

// GAEB DA XML files (X8x): the reader that builds a TGaebDoc from the DOM, and
// the reader of the HTML-like text markup inside OutlineText, DetailTxt, LblTx
// and AddText. The DOM is pugixml; its types stay out of this header.

#include "model/GaebModel.h"
#include "read/GaebXmlImage.h"
#include "read/ReadLimits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The content of an element (not its own tag) as rich paragraphs, an image
// element as a picture paragraph. A null element gives no paragraphs.
TRichText MarkupToParas(pugi::xml_node_struct* Element);
// The same fed to Into, which may hand the paragraphs on one by one.
void ReadMarkupInto(pugi::xml_node_struct* Element, TRichBuilder& Into);
// ParasToPlain(MarkupToParas(Element)), without building the paragraphs.
std::u16string MarkupToPlain(pugi::xml_node_struct* Element);
// A TextComplement element: kind, mark label, empty flag, caption, body and
// tail as paragraphs, the rest of it kept as markup.
TTextComplement ReadTextComplement(pugi::xml_node_struct* Element);
// The inherited style plus what the element adds by its name (b, strong, i,
// em, u) and by its style attribute (font-weight:bold, font-style:italic,
// text-decoration:underline).
TRunStyle StyleOf(pugi::xml_node_struct* Element, TRunStyle Inherited);
// Every run of TAB, LF, CR and blank that holds a line break (the layout of
// the file) becomes one blank; in a run within a line the TABs stay and each
// stretch of blanks becomes one blank. The ends are kept.
std::u16string CollapseSpaces(std::u16string_view Text);

// Reads one GAEB DA XML file. One instance serves one Load.
class TXmlLoader {
public:
    // The caller owns the returned document (FileFormat gfXml). Raises
    // EGaebError when the file cannot be read or is not well-formed XML (the
    // message names line and column); missing content is never an error.
    // Ranges nested deeper than MaxRangeDepth are left out and reported on
    // LoadWarnings.
    std::unique_ptr<TGaebDoc> Load(const std::string& FileName);

private:
    using TItemList = std::vector<std::unique_ptr<TGaebItem>>;

    void ReadBody(pugi::xml_node_struct* Body, const std::u16string& Prefix, int Level, TGaebItem* Parent,
                  TItemList& Target);
    void ReadItem(pugi::xml_node_struct* Element, const std::u16string& Prefix, TGaebItem* Parent, TItemList& Target);
    void ReadRemark(pugi::xml_node_struct* Element, TGaebItem* Parent, TItemList& Target);

    std::vector<std::int32_t> FLens; // Length of every "BoQLevel" breakdown entry, in file order
    std::int32_t FItemLen = 0;       // Length of the "Item" breakdown entry
    std::u16string FNamespace;       // namespace URI of the root element
    bool FFitNamespaces = true;      // serialized markup may need namespace adjustments
    TDroppedItems FDropped;          // what lay beyond MaxRangeDepth
    TPictureWarnings FPictures;      // pictures of the texts that cannot be drawn
};

// The markup of an item's short text (LblTx of a range, OutlineText of a
// position or remark) and long text (DetailTxt) as the source file holds it,
// for writing unchanged texts back. A document read from XML keeps this markup
// in its DOM and it is serialized on request; KurztextRaw and LangtextRaw hold
// it only where serializing needed namespace adjustments, and for items of
// other sources. Empty when the item has no such text.
std::u16string XmlKurztextRaw(const TGaebItem& Item);
std::u16string XmlLangtextRaw(const TGaebItem& Item);
// The same appended to Out in UTF-8, without a UTF-16 copy.
void AppendXmlKurztextRawUtf8(std::string& Out, const TGaebItem& Item);
void AppendXmlLangtextRawUtf8(std::string& Out, const TGaebItem& Item);
// Whether the calls above give markup, without serializing it.
bool HasXmlKurztextRaw(const TGaebItem& Item);
bool HasXmlLangtextRaw(const TGaebItem& Item);

// Creates a TXmlLoader, loads the file and returns its document.
std::unique_ptr<TGaebDoc> LoadGaebXmlFile(const std::string& FileName);
