#pragma once

// The text fields of a PDF form as qpdf reads them. This unit is compiled as
// C++17: qpdf's headers do not build as C++20 with every compiler the project
// uses (clang with libstdc++ 12), so nothing else includes them.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct TPdfFormField {
    std::string Name;    // /T, UTF-8
    std::string Tooltip; // /TU, UTF-8; empty when none
    std::string Text;    // /V as text, UTF-8
    bool IsNumber = false; // /V is a number, then in Number
    double Number = 0;
};

// The file is no readable PDF (damaged, encrypted with a password).
struct EPdfUnreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The top-level fields of the document's /AcroForm, in order; an empty list
// when it has none. FieldCount gets the number of entries of /Fields; when it
// exceeds MaxFields no field is read and the list is empty.
std::vector<TPdfFormField> ReadPdfFormFields(std::string_view Bytes, std::size_t MaxFields, std::size_t& FieldCount);
