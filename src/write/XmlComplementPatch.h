#pragma once

// A long text of a GAEB DA XML file whose text complements alone changed (the
// bidder's entries filled in) is given back as read, with only the changed
// TextComplement elements written anew.

#include "model/GaebModel.h"

#include <string>

// The DetailTxt markup of Item as its source holds it, each text complement
// that differs from the document's written from the document. Empty when the
// item has no such markup or its complements no longer match the model's one
// by one; the caller then writes the text from its paragraphs.
std::u16string XmlLangtextRawWithComplements(const TGaebItem& Item);
