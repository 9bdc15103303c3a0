// DecodePng must answer false for any damaged picture, never crash or throw.

#include "pdf/PngDecode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    int width = 0, height = 0;
    TBytes pixels;
    if (DecodePng(std::string_view(reinterpret_cast<const char*>(Data), Size), width, height, pixels)) {
        if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
            __builtin_trap();
    }
    return 0;
}
