// Writes the report of the unpriced sample tender as a bid form, for the viewer test.

#include "pdf/GaebPdf.h"

#include "pdf/GaebPdfTestDocs.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "Aufruf: viewer_make_pdf ZIEL.pdf\n";
        return 2;
    }
    try {
        auto doc = reporttest::SampleTender();
        CreateLvPdf(*doc, argv[1], u"sample.P83", true);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
