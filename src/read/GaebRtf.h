#pragma once

// GAEB 2000 texts: RTF (with pictures) or plain text with character references.
// The readers are tolerant and never throw: any input yields paragraphs. The RTF
// reader keeps text, bold, italic, underline, paragraphs, table cells (as TABs),
// Unicode characters, list bullets and PNG/JPEG pictures, and drops the rest.

#include "model/GaebModel.h"

#include <string_view>

// RTF when the text starts with "{\rtf" after leading blanks, else plain lines.
TRichText TextToParas(std::u16string_view S);
// The same fed to Into, which may hand the paragraphs on one by one.
void ReadTextInto(std::u16string_view S, TRichBuilder& Into);
// ParasToPlain(TextToParas(S)); a plain text becomes its line without paragraphs.
std::u16string TextToPlain(std::u16string_view S);
// Whether TextToParas reads S as RTF.
bool IsRtfText(std::u16string_view S);
// Time linear in the text; group nesting costs heap memory, never stack depth.
TRichText RtfToParas(std::u16string_view Rtf);
// Decodes character references (&amp; &#228; &#xE4; ...) in a plain text.
std::u16string DecodeEntities(std::u16string_view S);
