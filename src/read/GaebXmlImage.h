#pragma once

// Pictures in GAEB DA XML texts. An image element (schema type tgImage) holds
// a picture file as Base64, its MIME type in the Type attribute (image/jpeg,
// image/png or image/gif) and its display width in pixels in the width
// attribute; it stands in a paragraph of the text markup.

#include "model/GaebModel.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

struct TXmlPicture {
    TImageKind Kind = ikNone; // by the bytes' signature, else by Type; never ikNone
    TBytes Data;              // what the Base64 gave, possibly broken or empty
    float W = 0;              // display size in points; 0 x 0 when the element gives
    float H = 0;              // no width or the picture's pixel size is unknown
    // Why neither the editor nor the PDF can draw it ("hat keine gültigen
    // Base64-Daten"), or empty.
    std::u16string Problem;
};

// Reads an image element. Never fails: broken content gives a picture with a
// Problem, which readers keep as a placeholder rather than drop.
TXmlPicture ReadXmlPicture(pugi::xml_node_struct* Image);

// Collects, while a file is read, one warning for each picture that cannot be
// drawn: the first few by place, the rest counted.
class TPictureWarnings {
public:
    // Checks the pictures anywhere inside Text (a DetailTxt or AddText), which
    // stands in the text named Place.
    void Check(pugi::xml_node_struct* Text, const TGaebItem& Item);
    void Check(pugi::xml_node_struct* Text, std::u16string_view Place);
    // Appends the warnings, and how many more there were, to Warnings.
    void Finish(std::vector<std::u16string>& Warnings);

private:
    template <typename TPlace>
    void CheckAt(pugi::xml_node_struct* Text, const TPlace& Place);

    std::vector<std::u16string> FNamed;
    std::size_t FMore = 0;
};
