#pragma once

// The floor that parsing alone sets for loading a file: the least a loader
// must do before it builds anything of its own. The whole-load benchmark and
// the parse_only program measure the loader against these.

#include <cstddef>
#include <string>

// What a floor run saw; printed or checked so that no step is optimised away.
struct TFloorCounts {
    std::size_t Nodes = 0;     // XML nodes, or GAEB 2000 block begins and ends
    std::size_t Keys = 0;      // GAEB 2000 key lines; 0 for XML
    std::size_t TextUnits = 0; // bytes of names and values (XML), UTF-16 units of values (GAEB 2000)
};

// GAEB DA XML: pugixml's load_file with parse_default | parse_ws_pcdata, then
// one walk over every node that reads each name and value; the DOM is freed
// before the function returns.
TFloorCounts XmlParseFloor(const std::string& FileName);

// GAEB 2000: the whole file read, decoded from Windows-1252 to UTF-16 (the
// core's text type), then scanned block by block: lines split at CR LF, CR or
// LF, indentation skipped, "#begin[" and "#end[" lines told apart from key
// lines, and each value's "[end]" found, on the same line or further down.
// Nothing is stored: no tree, no values.
TFloorCounts P2000ParseFloor(const std::string& FileName);
