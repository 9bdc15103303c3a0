/*
 * Loads the PDF from memory with qpdf and sets /V on every entry of the top-level /AcroForm
 * /Fields array whose /T is a key of Values. Fields nested as /Kids are not visited. The whole
 * document is then written back to a memory buffer.
 */
#include "prices/PdfFormFill.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

std::string SetPdfFieldValues(const std::string& Pdf, const std::map<std::string, std::string>& Values)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("Formular", Pdf.data(), Pdf.size());
    QPDFObjectHandle fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
    for (int i = 0; i < fields.getArrayNItems(); ++i) {
        QPDFObjectHandle f = fields.getArrayItem(i);
        auto it = Values.find(f.getKey("/T").getUTF8Value());
        if (it != Values.end())
            f.replaceKey("/V", QPDFObjectHandle::newUnicodeString(it->second));
    }
    QPDFWriter w(pdf);
    w.setOutputMemory();
    // A static ID makes the same input and values give the same bytes.
    w.setStaticID(true);
    w.write();
    auto buffer = w.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}
