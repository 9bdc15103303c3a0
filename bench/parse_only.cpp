// parse_only: the parse-only floor of a GAEB file as a process of its own, for
// whole-process comparisons with "brisolt info FILE" (bench/whole_process.sh).
//   parse_only xml|p2000 FILE
// Prints what it saw, so a run can be checked against the file.

#include "common/ParseFloor.h"

#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char** argv)
{
    const std::string_view format = argc == 3 ? argv[1] : "";
    if (format != "xml" && format != "p2000") {
        std::fputs("Aufruf: parse_only xml|p2000 DATEI\n", stderr);
        return 2;
    }
    try {
        const TFloorCounts c = format == "xml" ? XmlParseFloor(argv[2]) : P2000ParseFloor(argv[2]);
        if (c.Nodes == 0) {
            std::fprintf(stderr, "%s: nichts gelesen\n", argv[2]);
            return 1;
        }
        std::printf("Knoten: %zu\nSchlüssel: %zu\nTextlänge: %zu\n", c.Nodes, c.Keys, c.TextUnits);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
