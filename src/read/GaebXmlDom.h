#pragma once

// The DOM access the GAEB DA XML readers share: parsing a file in any of the
// encodings GAEB files use, element lookup by local name, text and markup of
// a node. Every function that takes a node tolerates a null node and then
// yields nothing or an empty text.

#include "model/GaebModel.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Parses the file with whitespace-only text nodes kept. The encoding is taken
// from the byte order mark, the zero bytes of UTF-16 or the XML declaration
// (UTF-8, ISO-8859-1 and windows-1252 directly, any other code page the
// system's iconv knows, such as windows-1250, ISO-8859-15 or IBM850). Raises
// EGaebError when the file cannot be read, declares an encoding iconv does
// not know (the message names it) or is not well-formed (the message names
// line and column). The document
// owns the file's text, so its nodes stay valid as long as the document.
// NamespacesBelowRoot tells whether NodeXml may have to adjust namespaces:
// false when the only declaration is a default namespace on an unprefixed root.
// Warnings, when given, learns what was mended before parsing: a file that is
// not the UTF-8 it claims, read as Windows-1252 (one that mixes both raises
// EGaebError naming the byte offsets), and the faults RepairXmlText mends.
std::shared_ptr<pugi::xml_document> ParseXmlFile(const std::string& FileName, bool& NamespacesBelowRoot,
    std::vector<std::u16string>* Warnings = nullptr);

// The root element of the document, or null.
pugi::xml_node_struct* RootElement(const pugi::xml_document& Doc);
// The namespace URI of an element as its prefix (or the default namespace)
// resolves in scope; empty when it is bound to none.
std::u16string NamespaceOf(pugi::xml_node_struct* Element);

// The name without namespace prefix (UTF-8).
std::string_view LocalName(pugi::xml_node_struct* Node);
bool IsElement(pugi::xml_node_struct* Node);
// The node is an element whose local name equals Name ignoring ASCII case.
bool IsNamed(pugi::xml_node_struct* Node, std::string_view Name);
// The first child element with that local name (ignoring ASCII case), or null.
pugi::xml_node_struct* FindChild(pugi::xml_node_struct* Node, std::string_view Name);
// Text and CDATA content in document order; comments and processing
// instructions contribute nothing.
std::u16string NodeText(pugi::xml_node_struct* Node);
// The trimmed NodeText of FindChild.
std::u16string ChildText(pugi::xml_node_struct* Node, std::string_view Name);
// The trimmed value of the attribute (exact name), empty when it is missing.
std::u16string AttrText(pugi::xml_node_struct* Element, std::string_view Name);
// The element with its subtree as the DOM serializes it, without indentation.
// The result fits into a document whose root declares the root's namespace as
// default namespace: names whose prefix stands for that namespace lose the
// prefix, and other prefixes declared outside the element are declared on it.
// FitNamespaces false skips that work for documents that need none.
std::u16string NodeXml(pugi::xml_node_struct* Node, bool FitNamespaces = true);
// NodeXml(Node, false) appended to Out in UTF-8, without a UTF-16 copy.
void AppendNodeXmlUtf8(std::string& Out, pugi::xml_node_struct* Node);

