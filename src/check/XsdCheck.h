#pragma once

// Validation of GAEB DA XML against the official XSD of the file's version
// and phase, with libxml2. The schemas are not part of the program: the user
// names their folder. libxml2's types stay in the .cpp.

#include "check/CheckFinding.h"
#include "model/GaebModel.h"

#include <string>

// The schema file for a GAEB DA XML namespace in XsdDir or its subfolder of
// the namespace's version ("http://www.gaeb.de/GAEB_DA_XML/DA84/3.3" →
// "3.3/GAEB_DA_XML_84_3.3_2021-05.xsd"); empty when there is none.
std::string SchemaFileFor(const std::u16string& Namespace, const std::string& XsdDir);

// Validates the XML file's bytes. Each schema error is a Fehler with its line
// and, where the element lies in a range or position, that item's OZ formed
// as the reader forms it from Doc's OZ mask (Doc may be null). A namespace
// without a schema in XsdDir, or a schema that does not load, gives one
// Hinweis or Warnung instead. Never reads from the network.
TFindings CheckXmlSchema(const TBytes& Xml, const std::string& XsdDir, const TGaebDoc* Doc);
