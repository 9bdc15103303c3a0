#pragma once

// GAEB 2000 texts: RTF (with pictures) or plain text with character references.

#include "model/GaebModel.h"

#include <string_view>

// RTF when the text starts with "{\rtf" after leading blanks, else plain lines.
TRichText TextToParas(std::u16string_view S);
TRichText RtfToParas(std::u16string_view Rtf);
// Decodes character references (&amp; &#228; &#xE4; ...) in a plain text.
std::u16string DecodeEntities(std::u16string_view S);
