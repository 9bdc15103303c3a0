#pragma once

// Synthetic bills of quantities (LV) for benchmarks and load tests.
//
// The content (ranges, positions, remarks, long texts with bold and italic
// runs, bullet lists, table rows, umlauts) comes from one seeded driver,
// GenerateLv, and is handed to a TLvSink that writes one file format. The
// same seed gives the same LV in every format; a new format only needs a sink
// and a Generate... function like GenerateP2000.

#include <cstddef>
#include <string>
#include <vector>

// One stretch of long text; all strings are UTF-8.
struct TSynthRun {
    std::string Text;
    bool Bold = false;
    bool Italic = false;
};

// A paragraph of long text. Cells are set when the paragraph is a table row
// (then Runs is empty); Bullet marks an item of a bulleted list.
struct TSynthPara {
    std::vector<TSynthRun> Runs;
    std::vector<std::string> Cells;
    bool Bullet = false;
};

struct TSynthLvInfo {
    std::string PrjName;
    std::string PrjBez;
    std::string LVBez;
    std::string Datum;          // dd.mm.yyyy
    std::vector<int> Lens;      // widths of the OZ parts: range levels, then the position part
};

struct TSynthRange {
    std::vector<int> OZParts;   // numbers of all levels down to this range, e.g. {1, 2}
    std::string Bez;
};

struct TSynthPosition {
    std::vector<int> OZParts;   // range numbers, then the position number
    char Index = 0;             // index letter or 0
    std::string Kurztext;
    std::vector<TSynthPara> Langtext;
    double Menge = 0;
    std::string ME;
    bool Bedarf = false;        // provisional position without total
    int AltGroup = 0;           // alternative group, 0 for none
    int AltSerial = 0;          // 0 for the base position of the group
};

struct TSynthRemark {
    std::string Kurztext;
    std::vector<TSynthPara> Langtext;
};

// Receives the LV in reading order and writes it in one file format.
class TLvSink {
public:
    virtual ~TLvSink() = default;
    virtual void BeginLv(const TSynthLvInfo& Info) = 0;
    virtual void BeginRange(const TSynthRange& Range) = 0;
    virtual void EndRange() = 0;
    virtual void AddPosition(const TSynthPosition& Position) = 0;
    virtual void AddRemark(const TSynthRemark& Remark) = 0;
    virtual void EndLv() = 0;
    // Bytes written so far; the driver stops adding positions once it reaches the target.
    virtual std::size_t Size() const = 0;
};

// Feeds Sink with an LV of four range levels (lot, trade, section, title)
// that grows until Sink.Size() reaches TargetBytes (or the 99 lots of the OZ
// breakdown 2/2/2/2/4 are full). About 20,000 positions make 33 MB of GAEB 2000.
void GenerateLv(TLvSink& Sink, std::size_t TargetBytes, unsigned Seed);

// A GAEB 2000 tender (DA 83) of about TargetBytes bytes: Windows-1252, CR LF,
// RTF long texts. Same seed, same bytes.
std::string GenerateP2000(std::size_t TargetBytes, unsigned Seed);
// A GAEB 90 tender (D83) of about TargetBytes bytes: 80-column records in code
// page 850, CR LF, OZ breakdown 2/1/1/1/3 with an index column. Same seed,
// same bytes.
std::string GenerateGaeb90(std::size_t TargetBytes, unsigned Seed);
