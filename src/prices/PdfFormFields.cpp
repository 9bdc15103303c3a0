#include "prices/PdfFormFields.h"

// Only the current interfaces of qpdf, without its older pointer type.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <locale.h>

namespace {

std::string TextOf(QPDFObjectHandle H)
{
    return H.isString() ? H.getUTF8Value() : std::string();
}

} // namespace

std::vector<TPdfFormField> ReadPdfFormFields(std::string_view Bytes, std::size_t MaxFields, std::size_t& FieldCount)
{
    std::vector<TPdfFormField> out;
    FieldCount = 0;
    // Numbers in the file are read with a point whatever the user's locale.
    const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t old = classic ? uselocale(classic) : nullptr;
    struct TRestore {
        locale_t Classic, Old;
        ~TRestore()
        {
            if (Classic) {
                uselocale(Old);
                freelocale(Classic);
            }
        }
    } restore{classic, old};
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("Formular", Bytes.data(), Bytes.size());
        QPDFObjectHandle acro = pdf.getRoot().getKey("/AcroForm");
        QPDFObjectHandle list = acro.isDictionary() ? acro.getKey("/Fields") : QPDFObjectHandle::newNull();
        if (!list.isArray())
            return out;
        // A crafted file with a million fields is refused before one of them is looked at.
        FieldCount = static_cast<std::size_t>(list.getArrayNItems());
        if (FieldCount > MaxFields)
            return out;
        for (std::size_t i = 0; i < FieldCount; ++i) {
            QPDFObjectHandle f = list.getArrayItem(static_cast<int>(i));
            if (!f.isDictionary())
                continue;
            TPdfFormField field;
            field.Name = TextOf(f.getKey("/T"));
            field.Tooltip = TextOf(f.getKey("/TU"));
            QPDFObjectHandle v = f.getKey("/V");
            if (v.isNumber()) {
                field.IsNumber = true;
                field.Number = v.getNumericValue();
            } else {
                field.Text = TextOf(v);
            }
            out.push_back(std::move(field));
        }
    } catch (const std::exception& e) {
        throw EPdfUnreadable(e.what());
    }
    return out;
}
