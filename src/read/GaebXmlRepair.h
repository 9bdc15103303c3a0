#pragma once

// Faults real exporters make in GAEB DA XML files, mended before the file is
// parsed, so that what can be read is read and the user is told. Every repair
// becomes one sentence starting with "XML repariert", which a check of the
// file can list again.

#include <string>
#include <vector>

// Mends the UTF-8 text of an XML file in place:
// - HTML named references (&nbsp;, &auml;, &euro; ...) become their characters;
// - a reference to a name neither XML nor HTML knows, and an "&" that starts
//   no reference, are read as text ("&amp;");
// - a character reference to a character XML cannot hold (&#0;, &#1;, a
//   surrogate) is left out, as the parser would cut the text there;
// - "<" inside an attribute value, and "<" in text that opens no tag, are
//   read as text ("&lt;");
// - of an attribute given twice in one tag the first value counts;
// - text after the root element is reported (the parser skips it).
// Comments, CDATA sections, processing instructions and the document type
// declaration are left as they are. Warnings gets one sentence per kind of
// repair (and per name), with how often and the first line. A clean file is
// not copied.
void RepairXmlText(std::string& Text, std::vector<std::u16string>* Warnings);
