// The JPEG header reader of the PDF writer on arbitrary bytes.

#include "pdf/PdfImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TPdfImage image;
    std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    if (PrepareJpeg(bytes, image) && (image.Width <= 0 || image.Height <= 0 || image.Data != bytes))
        __builtin_trap();
    return 0;
}
