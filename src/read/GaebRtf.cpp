#include "read/GaebRtf.h"

// Placeholder until the RTF reader lands: texts are read as plain lines.

TRichText TextToParas(std::u16string_view S)
{
    return PlainTextToParas(DecodeEntities(S));
}

TRichText RtfToParas(std::u16string_view Rtf)
{
    return PlainTextToParas(Rtf);
}

std::u16string DecodeEntities(std::u16string_view S)
{
    return std::u16string(S);
}
