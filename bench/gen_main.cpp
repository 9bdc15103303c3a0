// brisolt_gen: writes a synthetic LV for benchmarks and load tests.
//   brisolt_gen p2000|xml|gaeb90 SIZE_MB OUT [SEED]

#include "common/LvGenerator.h"
#include "common/LvGeneratorXml.h"

#include "model/FileSystem.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace {

int Usage()
{
    std::fputs("Aufruf: brisolt_gen p2000|xml|gaeb90 GROESSE_MB AUSGABEDATEI [STARTWERT]\n", stderr);
    return 2;
}

template <typename T>
bool ParseArg(std::string_view S, T& V)
{
    // Succeeds only when the whole argument is consumed, so "12abc" and "" fail, as does a value
    // out of range for T.
    auto [end, ec] = std::from_chars(S.data(), S.data() + S.size(), V);
    return ec == std::errc() && end == S.data() + S.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5)
        return Usage();
    const std::string_view format = argv[1];
    double sizeMb = 0;
    unsigned seed = 1;
    // Size must lie in (0, 4096] MB; the seed is optional and defaults to 1.
    if (!ParseArg(std::string_view(argv[2]), sizeMb) || sizeMb <= 0 || sizeMb > 4096 ||
        (argc == 5 && !ParseArg(std::string_view(argv[4]), seed)))
        return Usage();
    if (format != "p2000" && format != "xml" && format != "gaeb90") {
        std::fprintf(stderr, "Unbekanntes Format \"%s\" (bekannt: p2000, xml, gaeb90)\n", argv[1]);
        return 2;
    }
    try {
        // Megabytes are taken as 1024 × 1024 bytes and fractions truncated: 1.5 gives 1,572,864.
        const auto target = static_cast<std::size_t>(sizeMb * 1024 * 1024);
        // The whole text is generated in memory before writing; any std::exception from generating
        // or writing ends with exit code 1.
        WriteWholeFile(argv[3], format == "xml"      ? GenerateGaebXml(target, seed)
                                : format == "gaeb90" ? GenerateGaeb90(target, seed)
                                                     : GenerateP2000(target, seed));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
