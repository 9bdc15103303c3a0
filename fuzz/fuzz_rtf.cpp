// GAEB 2000 texts arrive as Windows-1252 bytes of untrusted files; the text reader
// must accept any of them without crashing, hanging or reading out of bounds.

#include "read/GaebCodepage.h"
#include "read/GaebRtf.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::u16string text = Cp1252ToString(std::string_view(reinterpret_cast<const char*>(Data), Size));
    const TRichText paras = TextToParas(text);
    for (const TRichPara& p : paras) {
        // The builder's promises: pictures carry no runs, runs are never empty.
        if (p.IsImage() && !p.Runs.empty())
            __builtin_trap();
        for (const TRun& r : p.Runs)
            if (r.Text.empty())
                __builtin_trap();
    }
    return 0;
}
