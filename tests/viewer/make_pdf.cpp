// Writes the report of a GAEB 2000 tender as a bid form, for the viewer test.

#include "pdf/GaebPdf.h"

#include "read/GaebP2000.h"

#include <exception>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "Aufruf: viewer_make_pdf AUSSCHREIBUNG.P83 ZIEL.pdf\n";
        return 2;
    }
    try {
        auto doc = LoadP2000(argv[1]);
        std::string name = std::filesystem::path(argv[1]).filename().string();
        CreateLvPdf(*doc, argv[2], std::u16string(name.begin(), name.end()), true);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
