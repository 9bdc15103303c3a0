#pragma once

// The text forms both GAEB writers share: rich text as RTF and as XML markup,
// escaping, the two number notations, dates and the ordinal-number (OZ) forms.
// All functions are pure; dates take the stamp of the file being written.

#include "model/Clock.h"
#include "model/GaebModel.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// An RTF document: header line, one line per text paragraph, the lines of
// each picture RTF can hold, "}" on the last line.
std::u16string RichToRtf(const TRichText& Paras);
// Whether RTF can hold the paragraph's picture: PNG or JPEG data (GIF has no
// blip in RTF; an empty picture has nothing to write).
bool RtfHoldsPicture(const TRichPara& Para);
// The RTF of a picture paragraph, line by line without line ends: the group
// header ("\pard\plain{\pict\jpegblip", pixel size, display size in twips
// when known), the data as hexadecimal digits 128 a line, then "}\par". False,
// and no line, when RTF cannot hold the picture.
bool ForEachRtfPictureLine(const TRichPara& Para, const std::function<void(std::u16string_view)>& Line);
// Encodes text as Windows-1252 piece by piece; a character the code page
// lacks becomes "?" and is noted (the first ten different ones).
class TCp1252Out {
public:
    // Each piece holds whole characters: no surrogate pair is cut.
    void Append(std::u16string_view S);
    TBytes& Bytes() { return FBytes; }
    // The sentence naming the noted characters; empty when there are none.
    std::u16string LostWarning() const;

private:
    TBytes FBytes;
    std::vector<std::u16string> FLost;
};

// Its lines one by one, without line ends: the header, then the line of each
// text paragraph (AppendRtfParaLine gives false for a picture), then "}".
std::u16string_view RtfHeaderLine();
bool AppendRtfParaLine(std::u16string& Out, const TRichPara& Para);
// Characters outside ASCII as \'hh (Windows-1252) or \uN? when there is no such byte.
std::u16string RtfEscape(std::u16string_view S);
// <p><span ...>...</span></p> per text paragraph, <p><image Type="image/png"
// width="...">Base64</image></p> per picture paragraph (width in pixels, only
// when the picture has a display size), nothing between elements.
// A blank that follows a blank is written as U+00A0, so that the reader, which
// folds blanks, gives the width back; TABs are written as they are.
std::u16string RichToMarkup(const TRichText& Paras);
// "&", "<", ">" and '"' as references; characters XML 1.0 cannot carry
// (control characters other than TAB, LF, CR; U+FFFE, U+FFFF) are left out.
std::u16string XmlEscape(std::u16string_view S);
// The same escapes appended to Out, for writers that build one large text.
void AppendXmlEscaped(std::u16string& Out, std::u16string_view S);
void AppendRtfEscaped(std::u16string& Out, std::u16string_view S);
void AppendRichMarkup(std::u16string& Out, const TRichText& Paras);
// One paragraph of it. A run that stands for a text complement gives its
// TextComplement element.
void AppendParaMarkup(std::u16string& Out, const TRichPara& Para);
// <TextComplement Kind MarkLbl [Empty] ...> with ComplCaption, ComplBody,
// ComplTail as the tender's schema (DA 83) has them.
void AppendComplementMarkup(std::u16string& Out, const TTextComplement& C);
// The same as a bid (DA 84) carries it: only the body (empty while the entry is open).
void AppendBidComplementMarkup(std::u16string& Out, const TTextComplement& C);
// The escape for plain values in GAEB 2000 blocks: "&" becomes "&#38;".
std::u16string EscapeAmp(std::u16string_view S);

// Value rounded to Decimals on its 17-digit decimal expansion, halves away from
// zero; no group separators, no exponent. A value that rounds to zero has no sign.
std::u16string FormatDecComma(double Value, int Decimals);
std::u16string FormatDecPoint(double Value, int Decimals);
// 3 when the value has a fraction of a cent, else 2.
int PriceDecimals(double Value);
// Net total plus VAT, both rounded to two decimals.
double GrossTotal(const TGaebDoc& Doc);

// dd.mm.yyyy as yyyy-mm-dd; any other text gives the stamp's date.
std::u16string XmlDate(std::u16string_view S, const TDateTime& Stamp);
// The stamp's date as yyyy-mm-dd, dd.mm.yyyy; its time as hh:nn:ss, hh:nn.
std::u16string TodayIso(const TDateTime& Stamp);
std::u16string TodayGerman(const TDateTime& Stamp);
std::u16string NowHms(const TDateTime& Stamp);
std::u16string NowHm(const TDateTime& Stamp);

// OZ split at ".", parts trimmed, empty parts dropped.
std::vector<std::u16string_view> SplitOZ(std::u16string_view OZ);
// Leading zeros of an all-digit part removed, then right-aligned to Width with blanks.
std::u16string PadOZPart(std::u16string_view Part, int Width);
// The last OZ part without leading zeros, "1" for an empty OZ.
std::u16string LastOZPart(std::u16string_view OZ);
// The OZ value of a GAEB 2000 block: OZRaw as read, else the fixed-width form
// from Lens (a position's index character after its number field).
std::u16string FormatP2000OZ(const TGaebItem& Item, const std::vector<int>& Lens);

// A position's last OZ part divided into the number (RNoPart, leading zeros
// removed) and the one index character (RNoIndex) that readers append to the
// number without separator: one character beyond the breakdown's item width.
struct TRNo {
    std::u16string Part;
    std::u16string Index;
};
TRNo SplitRNo(const TGaebItem& Item, const std::vector<int>& Lens);

// The OZ breakdown to write: Doc.Lens when it has a level entry for every
// range depth and every number fits its field (widths 1 to 14), else widths
// taken from the tree, so that the numbers read back as they are shown.
std::vector<int> BreakdownFor(const TGaebDoc& Doc);
