/*
 * Text is either kept whole or handed to an encoder; Put buffers small strings and passes large
 * ones straight on.
 */
#include "write/WriterText.h"

#include <utility>

void TWriterText::Keep(std::size_t Size)
{
    FEncode = nullptr;
    Text.clear();
    Text.reserve(Size);
}

void TWriterText::Encode(TEncoder AEncode)
{
    FEncode = std::move(AEncode);
    Text.clear();
}

void TWriterText::Put(std::u16string_view S)
{
    if (!FEncode || S.size() < kPiece) {
        Text += S;
        return;
    }
    // Flushing first hands the buffered text on before S, so the encoded bytes keep the order of
    // the text.
    Flush();
    FEncode(S);
}

void TWriterText::Flush()
{
    if (!FEncode || Text.empty())
        return;
    FEncode(Text);
    Text.clear();
}
