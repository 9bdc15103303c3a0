/*
 * Turns the document's rich text, numbers, dates and ordinal numbers into the text forms the GAEB
 * writers put out. Rich paragraphs become either RTF for GAEB 2000 or XML markup. The RTF form is
 * a header line and one line per paragraph, with pictures as hex lines and complements as
 * bookmarks. The markup form is p and span elements plus TextComplement elements, and characters
 * are escaped by AppendRtfEscaped or AppendXmlEscaped. TCp1252Out collects Windows-1252 bytes and
 * remembers up to ten characters it could not represent, for LostWarning. The OZ helpers split an
 * ordinal number at dots, measure the widths ranges and positions need (BreakdownFor), and pad
 * each part to those widths.
 */
#include "write/GaebEncode.h"

#include "model/Clock.h"
#include "model/NumberFormat.h"
#include "model/RichPicture.h"
#include "read/GaebCodepage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// The header leaves its outer group open. RichToRtf closes it with its final brace.
const std::u16string_view kRtfHeader = u"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}";

void AppendAscii(std::u16string& Out, std::string_view S)
{
    Out.append(S.begin(), S.end());
}

void AppendInt(std::u16string& Out, long long V)
{
    // 24 bytes hold any long long in decimal, sign included, so to_chars cannot run out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, V);
    AppendAscii(Out, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void AppendTwoDigits(std::u16string& Out, int V)
{
    // Only the last two digits are written: 7 gives "07" and 123 gives "23". AppendFourDigits
    // likewise writes 987 as "0987".
    Out += static_cast<char16_t>(u'0' + (V / 10) % 10);
    Out += static_cast<char16_t>(u'0' + V % 10);
}

void AppendFourDigits(std::u16string& Out, int V)
{
    AppendTwoDigits(Out, V / 100);
    AppendTwoDigits(Out, V % 100);
}

std::u16string FormatFixed(double Value, int Decimals, char16_t Separator)
{
    // RoundDecimal supplies the sign and digit strings. With zero decimals no separator is written
    // at all.
    TDecimalText t = RoundDecimal(Value, Decimals);
    std::u16string out;
    out.reserve(t.IntPart.size() + t.FracPart.size() + 2);
    if (t.Negative)
        out += u'-';
    out.append(t.IntPart.begin(), t.IntPart.end());
    if (Decimals > 0) {
        out += Separator;
        out.append(t.FracPart.begin(), t.FracPart.end());
    }
    return out;
}

// Leading zeros of an all-digit part removed (0010 -> 10, 000 -> 0).
std::u16string StripZeros(std::u16string_view S)
{
    if (!AllDigits(S))
        return std::u16string(S);
    std::size_t i = 0;
    // The loop stops before the last character, so an all-zero part keeps one zero.
    while (i + 1 < S.size() && S[i] == u'0')
        ++i;
    return std::u16string(S.substr(i));
}

bool IsRNoChar(char16_t c)
{
    return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A text complement as GAEB 2000 holds it: caption and tail as text, the
// body in a bookmark TA (client) or TB (bidder) with the mark label.
void AppendRtfComplement(std::u16string& Out, const TTextComplement& C)
{
    // The bookmark is named TA or TB, followed by the label when the label is all digits and by
    // "0" otherwise. A bidder complement labelled "3" becomes TB3.
    const TComplementLine line = ComplementLine(C);
    std::u16string name = C.Kind == ckBidder ? u"TB" : u"TA";
    name += AllDigits(C.MarkLbl) ? C.MarkLbl : std::u16string(u"0");
    // Blanks at the ends of the body stand outside the bookmark: the reader
    // trims a complement's line, the text around it keeps them.
    std::u16string_view body = line.Body;
    // For a body "  x  ", lead is 2 and end is 3: two blanks go before the bookmark, "x" inside
    // it, and two blanks after it.
    std::size_t lead = 0;
    while (lead < body.size() && body[lead] == u' ')
        ++lead;
    std::size_t end = body.size();
    while (end > lead && body[end - 1] == u' ')
        --end;
    AppendRtfEscaped(Out, line.Caption);
    AppendRtfEscaped(Out, body.substr(0, lead));
    Out += u"{\\*\\bkmkstart " + name + u"}";
    AppendRtfEscaped(Out, body.substr(lead, end - lead));
    Out += u"{\\*\\bkmkend " + name + u"}";
    AppendRtfEscaped(Out, body.substr(end));
    AppendRtfEscaped(Out, line.Tail);
}

void AppendRun(std::u16string& Out, const TRun& Run)
{
    // A complement ignores the run's style and text and writes its own parts.
    if (Run.Compl) {
        AppendRtfComplement(Out, *Run.Compl);
        return;
    }
    if (Run.Style.Empty()) {
        AppendRtfEscaped(Out, Run.Text);
        return;
    }
    // Styled text goes in a group, so the formatting ends at the closing brace. The blank ends the
    // last control word and is not printed.
    Out += u'{';
    if (Run.Style.Has(rsBold))
        Out += u"\\b";
    if (Run.Style.Has(rsItalic))
        Out += u"\\i";
    if (Run.Style.Has(rsUnderline))
        Out += u"\\ul";
    Out += u' ';
    AppendRtfEscaped(Out, Run.Text);
    Out += u'}';
}

constexpr float kPointsPerPixel = 0.75f; // 96 pixels per inch
constexpr std::size_t kHexLine = 128;     // hexadecimal digits of picture data a line

long long Rounded(double V)
{
    // llround rounds halves away from zero.
    return std::llround(V);
}

} // namespace

std::u16string RichToRtf(const TRichText& Paras)
{
    // Each paragraph is one line ending in CR LF. A picture paragraph that RtfHoldsPicture rejects
    // writes no line at all, and the single closing brace ends the header's group.
    std::u16string out(RtfHeaderLine());
    out += u"\r\n";
    for (const TRichPara& p : Paras) {
        if (AppendRtfParaLine(out, p)) {
            out += u"\r\n";
            continue;
        }
        ForEachRtfPictureLine(p, [&](std::u16string_view Line) {
            out += Line;
            out += u"\r\n";
        });
    }
    out += u'}';
    return out;
}

bool RtfHoldsPicture(const TRichPara& Para)
{
    // Only PNG and JPEG pictures with data are embedded. Any other picture is left out of the RTF.
    return Para.IsImage() && !Para.Image->Data.empty() && (Para.Image->Kind == ikPng || Para.Image->Kind == ikJpeg);
}

bool ForEachRtfPictureLine(const TRichPara& Para, const std::function<void(std::u16string_view)>& Line)
{
    if (!RtfHoldsPicture(Para))
        return false;
    const TRichImage& picture = *Para.Image;
    std::u16string head = u"\\pard\\plain{\\pict";
    head += picture.Kind == ikPng ? u"\\pngblip" : u"\\jpegblip";
    int pxW = 0, pxH = 0;
    // The pixel size goes in only when PicturePixelSize can read it from the data.
    if (PicturePixelSize(picture.Kind, picture.Data, pxW, pxH)) {
        head += u"\\picw";
        AppendInt(head, pxW);
        head += u"\\pich";
        AppendInt(head, pxH);
    }
    // The display size in twips; without one the reader takes the pixel size, as before.
    if (picture.W > 0 && picture.H > 0) {
        head += u"\\picwgoal";
        // W and H count in points, at 20 twips each, so a width of 150 becomes \picwgoal3000.
        AppendInt(head, Rounded(static_cast<double>(picture.W) * 20));
        head += u"\\pichgoal";
        AppendInt(head, Rounded(static_cast<double>(picture.H) * 20));
    }
    Line(head);
    static const char16_t kHex[] = u"0123456789abcdef";
    std::u16string hex;
    const std::string_view data = picture.Data;
    // Each line carries 64 bytes as 128 lowercase hex digits, and the last line holds the rest.
    // 150 bytes give lines of 128, 128 and 44 digits.
    for (std::size_t i = 0; i < data.size(); i += kHexLine / 2) {
        hex.clear();
        for (unsigned char b : data.substr(i, kHexLine / 2)) {
            hex += kHex[b >> 4];
            hex += kHex[b & 15];
        }
        Line(hex);
    }
    Line(u"}\\par");
    return true;
}

void TCp1252Out::Append(std::u16string_view S)
{
    constexpr std::size_t kNamedAtMost = 10;
    const std::size_t start = FBytes.size();
    // One byte is written per UTF-16 unit, so FBytes grows by exactly S.size() and a surrogate
    // pair takes two bytes.
    FBytes.resize(start + S.size());
    char* const bytes = FBytes.data() + start;
    const std::size_t n = S.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = S[i];
        if (c < 0x80) {
            bytes[i] = static_cast<char>(c);
            continue;
        }
        // For a unit at 0x80 or above, a '?' byte is taken as not representable. A '?' in the
        // input is below 0x80 and is never recorded.
        const std::uint8_t b = CharToCp1252(c);
        bytes[i] = static_cast<char>(b);
        const bool secondHalf = c >= 0xDC00 && c < 0xE000 && i > 0 && S[i - 1] >= 0xD800 && S[i - 1] < 0xDC00;
        // At most ten distinct lost characters are kept. The low half of a pair is skipped because
        // it was recorded together with its high half.
        if (b != '?' || FLost.size() >= kNamedAtMost || secondHalf)
            continue;
        std::u16string ch(1, c);
        // A pair is recorded as one two-unit entry, so the warning shows the whole character.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && S[i + 1] >= 0xDC00 && S[i + 1] < 0xE000)
            ch += S[i + 1];
        if (std::find(FLost.begin(), FLost.end(), ch) == FLost.end())
            FLost.push_back(ch);
    }
}

std::u16string TCp1252Out::LostWarning() const
{
    // Without lost characters the warning is empty.
    if (FLost.empty())
        return {};
    std::u16string w = u"Zeichen, die eine GAEB-2000-Datei nicht darstellen kann, stehen in ihr als \u201E?\u201C:";
    for (std::size_t k = 0; k < FLost.size(); ++k)
        w += (k ? u", \u201E" : u" \u201E") + FLost[k] + u"\u201C";
    return w + u".";
}

std::u16string_view RtfHeaderLine()
{
    return kRtfHeader;
}

bool AppendRtfParaLine(std::u16string& Out, const TRichPara& Para)
{
    if (Para.IsImage())
        return false;
    // \fs20 sets the size in half points, so 10 points. An image paragraph returns false so the
    // caller can write it as picture lines.
    Out += u"\\pard\\plain\\fs20 ";
    for (const TRun& run : Para.Runs)
        AppendRun(Out, run);
    Out += u"\\par";
    return true;
}

std::u16string RtfEscape(std::u16string_view S)
{
    std::u16string out;
    // Room for about one escape per eight characters is reserved ahead; more only makes the string
    // grow again.
    out.reserve(S.size() + S.size() / 8);
    AppendRtfEscaped(out, S);
    return out;
}

void AppendRtfEscaped(std::u16string& Out, std::u16string_view S)
{
    static const char16_t kHex[] = u"0123456789abcdef";
    // Characters that need no escape are copied in stretches, flushed before each escape and once
    // at the end.
    std::size_t plain = 0; // start of the pending stretch that needs no escape
    for (std::size_t i = 0; i < S.size(); ++i) {
        const char16_t c = S[i];
        if (c >= 32 && c <= 126 && c != u'\\' && c != u'{' && c != u'}')
            continue;
        Out.append(S.data() + plain, i - plain);
        plain = i + 1;
        if (c == u'\\' || c == u'{' || c == u'}') {
            Out += u'\\';
            Out += c;
        } else if (c == 9) {
            Out += u"\\tab ";
        } else if (c == 10 || c == 13) {
            // line breaks are paragraph ends in the model; none inside a run
        } else {
            std::uint8_t b = CharToCp1252(c);
            if (b == '?') {
                Out += u"\\u";
                AppendInt(Out, static_cast<std::int16_t>(c));
                Out += u'?';
            } else if (Cp1252ToChar(b) != c) {
                // A stand-in byte (a blank for a narrow no-break space, a
                // hyphen for a minus sign): the character itself, with the
                // stand-in as the fallback for readers without \u.
                Out += u"\\u";
                AppendInt(Out, static_cast<std::int16_t>(c));
                Out += u"\\'";
                Out += kHex[b >> 4];
                Out += kHex[b & 15];
            } else {
                // An exact byte is written as \' and two lowercase hex digits, such as \'e4 for
                // the byte 0xE4.
                Out += u"\\'";
                Out += kHex[b >> 4];
                Out += kHex[b & 15];
            }
        }
    }
    Out.append(S.data() + plain, S.size() - plain);
}

std::u16string RichToMarkup(const TRichText& Paras)
{
    std::u16string out;
    AppendRichMarkup(out, Paras);
    return out;
}

void AppendRichMarkup(std::u16string& Out, const TRichText& Paras)
{
    for (const TRichPara& p : Paras)
        AppendParaMarkup(Out, p);
}

namespace {

// A run's text as markup text that reads back alike: the reader folds blanks
// within a line to one, so each blank after a blank (Blank: the text so far
// ends in one) is written as a no-break space, which every viewer shows as
// wide. TABs are written as they are; the reader keeps them.
void AppendMarkupText(std::u16string& Out, std::u16string_view Text, bool& Blank)
{
    // With Blank false, "a   b" is written as "a ", then two no-break spaces, then "b". Blank
    // carries over to the next run, so a blank that starts a run after one ending in a blank also
    // becomes a no-break space.
    std::size_t from = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != u' ') {
            Blank = false;
            continue;
        }
        if (Blank) {
            AppendXmlEscaped(Out, Text.substr(from, i - from));
            Out += u'\u00A0';
            from = i + 1;
        }
        Blank = true;
    }
    AppendXmlEscaped(Out, Text.substr(from));
}

} // namespace

void AppendParaMarkup(std::u16string& Out, const TRichPara& Para)
{
    if (Para.IsImage()) {
        // A picture stands in a paragraph of its own (an image element of a p).
        const TRichImage& picture = *Para.Image;
        Out += u"<p><image Type=\"";
        Out += ImageMimeType(picture.Kind);
        Out += u'"';
        if (picture.W > 0) {
            Out += u" width=\"";
            // The width is converted from points to pixels, so 75 points give 100. No height is
            // written.
            AppendInt(Out, Rounded(static_cast<double>(picture.W) / kPointsPerPixel));
            Out += u'"';
        }
        Out += u'>';
        // The picture's bytes go in as Base64 text, whatever their kind.
        AppendBase64(Out, picture.Data);
        Out += u"</image></p>";
        return;
    }
    Out += u"<p>";
    // blank is shared by all runs of the paragraph. It is reset after a complement, whose markup
    // breaks the stretch of text.
    bool blank = false;
    for (const TRun& run : Para.Runs) {
        if (run.Compl) {
            AppendComplementMarkup(Out, *run.Compl);
            blank = false;
            continue;
        }
        if (run.Style.Empty()) {
            // Unstyled runs get a bare span too, so every run stays one element.
            Out += u"<span>";
        } else {
            Out += u"<span style=\"";
            if (run.Style.Has(rsBold))
                Out += u"font-weight:bold;";
            if (run.Style.Has(rsItalic))
                Out += u"font-style:italic;";
            if (run.Style.Has(rsUnderline))
                Out += u"text-decoration:underline;";
            Out += u"\">";
        }
        AppendMarkupText(Out, run.Text, blank);
        Out += u"</span>";
    }
    Out += u"</p>";
}

std::u16string XmlEscape(std::u16string_view S)
{
    std::u16string out;
    out.reserve(S.size());
    AppendXmlEscaped(out, S);
    return out;
}

void AppendXmlEscaped(std::u16string& Out, std::u16string_view S)
{
    std::size_t plain = 0;
    for (std::size_t i = 0; i < S.size(); ++i) {
        std::u16string_view rep;
        const char16_t c = S[i];
        switch (c) {
        case u'&': rep = u"&amp;"; break;
        case u'<': rep = u"&lt;"; break;
        case u'>': rep = u"&gt;"; break;
        case u'"': rep = u"&quot;"; break;
        default:
            // XML 1.0 has no way to write the other control characters nor
            // U+FFFE and U+FFFF, not even as references: they are left out,
            // or no parser would read the file.
            if ((c < 0x20 && c != 9 && c != 10 && c != 13) || c == 0xFFFE || c == 0xFFFF)
                break;
            // Any other character, TAB, CR and LF included, stays in the plain stretch.
            continue;
        }
        // A dropped character leaves rep empty, so only the stretch before it is flushed.
        Out.append(S.data() + plain, i - plain);
        Out += rep;
        plain = i + 1;
    }
    Out.append(S.data() + plain, S.size() - plain);
}

std::u16string EscapeAmp(std::u16string_view S)
{
    std::u16string out;
    out.reserve(S.size());
    for (char16_t c : S) {
        // Only & becomes a numeric reference; <, > and quotes stay as they are.
        if (c == u'&')
            out += u"&#38;";
        else
            out += c;
    }
    return out;
}

std::u16string FormatDecComma(double Value, int Decimals)
{
    return FormatFixed(Value, Decimals, u',');
}

std::u16string FormatDecPoint(double Value, int Decimals)
{
    return FormatFixed(Value, Decimals, u'.');
}

int PriceDecimals(double Value)
{
    // 12.34 gives 1234 cents and 2 decimals, while 12.345 leaves half a cent and gives 3. The 1e-7
    // margin absorbs binary error in the product.
    double cents = Value * 100;
    return std::fabs(cents - std::round(cents)) > 1e-7 ? 3 : 2;
}

double GrossTotal(const TGaebDoc& Doc)
{
    double net = Doc.Total();
    // VAT is rounded on its own with RoundPosTotal before it is added, and then the sum is rounded
    // again. A net of 100 at 19 percent gives 19 and then 119.
    double vat = RoundPosTotal(net * Doc.UStSatz / 100);
    return RoundPosTotal(net + vat);
}

std::u16string XmlDate(std::u16string_view S, const TDateTime& Stamp)
{
    // Only the length and the two dots are checked. A "DD.MM.YYYY" text is reordered to
    // "YYYY-MM-DD", and any other form, empty included, gives Stamp's date.
    if (S.size() == 10 && S[2] == u'.' && S[5] == u'.') {
        std::u16string out;
        out += S.substr(6, 4);
        out += u'-';
        out += S.substr(3, 2);
        out += u'-';
        out += S.substr(0, 2);
        return out;
    }
    return TodayIso(Stamp);
}

std::u16string TodayIso(const TDateTime& Stamp)
{
    const TDateTime& t = Stamp;
    std::u16string out;
    // All fields come from Stamp, not from the clock.
    AppendFourDigits(out, t.Year);
    out += u'-';
    AppendTwoDigits(out, t.Month);
    out += u'-';
    AppendTwoDigits(out, t.Day);
    return out;
}

std::u16string TodayGerman(const TDateTime& Stamp)
{
    const TDateTime& t = Stamp;
    std::u16string out;
    AppendTwoDigits(out, t.Day);
    out += u'.';
    AppendTwoDigits(out, t.Month);
    out += u'.';
    AppendFourDigits(out, t.Year);
    return out;
}

std::u16string NowHms(const TDateTime& Stamp)
{
    const TDateTime& t = Stamp;
    std::u16string out;
    AppendTwoDigits(out, t.Hour);
    out += u':';
    AppendTwoDigits(out, t.Minute);
    out += u':';
    AppendTwoDigits(out, t.Second);
    return out;
}

std::u16string NowHm(const TDateTime& Stamp)
{
    const TDateTime& t = Stamp;
    std::u16string out;
    AppendTwoDigits(out, t.Hour);
    out += u':';
    AppendTwoDigits(out, t.Minute);
    return out;
}

std::vector<std::u16string_view> SplitOZ(std::u16string_view OZ)
{
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    // The views point into OZ, which must outlive them. Parts are trimmed and empty ones dropped,
    // so " 01. 2..3." gives "01", "2" and "3".
    while (start <= OZ.size()) {
        std::size_t dot = OZ.find(u'.', start);
        std::size_t end = dot == std::u16string_view::npos ? OZ.size() : dot;
        std::u16string_view part = TrimView(OZ.substr(start, end - start));
        if (!part.empty())
            parts.emplace_back(part);
        if (dot == std::u16string_view::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

std::u16string PadOZPart(std::u16string_view Part, int Width)
{
    std::u16string p = StripZeros(Part);
    // Leading zeros go first, then blanks align the number to the right: "007" at width 4 becomes
    // "   7". A part wider than Width stays whole.
    if (Width > 0 && p.size() < static_cast<std::size_t>(Width))
        p.insert(0, static_cast<std::size_t>(Width) - p.size(), u' ');
    return p;
}

std::u16string LastOZPart(std::u16string_view OZ)
{
    std::vector<std::u16string_view> parts = SplitOZ(OZ);
    // An OZ without any part counts as number "1".
    if (parts.empty())
        return u"1";
    return StripZeros(parts.back());
}

namespace {

// The index character beyond the item width, if the last part has one.
bool SplitIndex(std::u16string_view Last, int Width, std::u16string_view& Number, std::u16string_view& Index)
{
    // Width 4 and the last part "0010A" give the number "0010" and the index "A". A digit or
    // underscore counts as an index too, so "00101" splits as well.
    if (Width <= 0 || Last.size() != static_cast<std::size_t>(Width) + 1 || !IsRNoChar(Last.back()))
        return false;
    Number = Last.substr(0, static_cast<std::size_t>(Width));
    Index = Last.substr(static_cast<std::size_t>(Width));
    return true;
}

void MeasureBreakdown(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::size_t Depth, int ItemWidth,
    std::vector<int>& Levels, int& Item)
{
    for (const auto& item : Items) {
        std::vector<std::u16string_view> parts = SplitOZ(item->OZ);
        // Each depth's width grows to the longest last part of a range there. Position numbers are
        // measured without their index.
        if (item->Kind == gkBereich) {
            if (Levels.size() <= Depth)
                Levels.resize(Depth + 1, 0);
            // A range with an empty OZ still adds its level, at width 0.
            if (!parts.empty())
                Levels[Depth] = std::max(Levels[Depth], static_cast<int>(parts.back().size()));
            MeasureBreakdown(item->Children, Depth + 1, ItemWidth, Levels, Item);
        } else if (item->Kind == gkPosition && !parts.empty()) {
            std::u16string_view number = parts.back(), index;
            SplitIndex(parts.back(), ItemWidth, number, index);
            Item = std::max(Item, static_cast<int>(number.size()));
        }
    }
}

} // namespace

std::u16string FormatP2000OZ(const TGaebItem& Item, const std::vector<int>& Lens)
{
    // OZRaw, when set, is written unchanged.
    if (!Item.OZRaw.empty())
        return Item.OZRaw;
    std::vector<std::u16string_view> parts = SplitOZ(Item.OZ);
    const std::size_t n = Lens.size();
    if (n == 0 || parts.empty())
        return Item.OZ;
    std::u16string out;
    if (Item.Kind == gkBereich) {
        // A range writes only its own parts, at most one per range level.
        for (std::size_t i = 0; i < parts.size() && i + 1 < n; ++i)
            out += PadOZPart(parts[i], Lens[i]);
        return out;
    }
    // Lens holds one width per range level and then the item width. With {2, 2, 4}, "1.2.10" gives
    // " 1 2  10", and a position "3" with no range parts gives four blanks followed by "   3".
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (parts.size() > i + 1)
            out += PadOZPart(parts[i], Lens[i]);
        else if (Lens[i] > 0)
            out.append(static_cast<std::size_t>(Lens[i]), u' ');
    }
    // The reader takes what follows the item field as the index.
    std::u16string_view number, index;
    // With Lens {2, 4}, "1.0010A" is written as " 1", then "  10", then "A".
    if (Item.Kind == gkPosition && SplitIndex(parts.back(), Lens[n - 1], number, index))
        return out + PadOZPart(number, Lens[n - 1]) + std::u16string(index);
    out += PadOZPart(parts.back(), Lens[n - 1]);
    return out;
}

TRNo SplitRNo(const TGaebItem& Item, const std::vector<int>& Lens)
{
    std::vector<std::u16string_view> parts = SplitOZ(Item.OZ);
    if (parts.empty())
        return {u"1", u""};
    std::u16string_view number, index;
    // With no widths known, Width is 0 and no index is split off.
    if (Item.Kind == gkPosition && SplitIndex(parts.back(), Lens.empty() ? 0 : Lens.back(), number, index))
        return {StripZeros(number), std::u16string(index)};
    return {StripZeros(parts.back()), u""};
}

std::vector<int> BreakdownFor(const TGaebDoc& Doc)
{
    const std::vector<int>& lens = Doc.Lens;
    std::vector<int> levels;
    int item = 0;
    MeasureBreakdown(Doc.Items, 0, lens.empty() ? 0 : lens.back(), levels, item);
    // The document's widths stand only when every measured level and the item width fit them and
    // each width lies from 1 to 14.
    bool fits = !lens.empty() && levels.size() + 1 <= lens.size() && item <= lens.back();
    for (std::size_t i = 0; fits && i < levels.size(); ++i)
        fits = levels[i] <= lens[i];
    for (int w : lens)
        fits = fits && w >= 1 && w <= 14;
    if (fits)
        return lens;
    // Keep the document's widths where they are wider.
    std::vector<int> out;
    // Otherwise each measured level takes the larger of its own width and the document's, clamped
    // to 1 to 14. The item width is never used as a level width. The result has as many levels as
    // the ranges need, so Lens {2, 4} with ranges needing 3 and items needing 4 gives {3, 4}.
    for (std::size_t i = 0; i < levels.size(); ++i)
        out.push_back(std::clamp(std::max(levels[i], i + 1 < lens.size() ? lens[i] : 0), 1, 14));
    out.push_back(std::clamp(std::max(item, lens.empty() ? 0 : lens.back()), 1, 14));
    return out;
}

namespace {

// A part of a complement (tgMLText): its paragraphs, each a p of spans.
void AppendPartMarkup(std::u16string& Out, std::u16string_view Name, const TRichText& Paras)
{
    Out += u'<';
    Out += Name;
    // A part with no paragraphs is written as an empty element. Image paragraphs are left out of
    // complements.
    if (Paras.empty()) {
        Out += u"/>";
        return;
    }
    Out += u'>';
    for (const TRichPara& p : Paras)
        if (!p.IsImage())
            AppendParaMarkup(Out, p);
    Out += u"</";
    Out += Name;
    Out += u'>';
}

void AppendComplementStart(std::u16string& Out, const TTextComplement& C, bool Empty)
{
    Out += u"<TextComplement Kind=\"";
    Out += C.Kind == ckBidder ? u"Bidder" : u"Owner";
    Out += u"\" MarkLbl=\"";
    // An empty label is written as "0".
    AppendXmlEscaped(Out, C.MarkLbl.empty() ? std::u16string_view(u"0") : std::u16string_view(C.MarkLbl));
    Out += u'"';
    if (Empty)
        Out += u" Empty=\"Yes\"";
    // XmlAttrs is appended as it stands, without escaping, so it must already be markup.
    Out += C.XmlAttrs;
    Out += u'>';
}

} // namespace

void AppendComplementMarkup(std::u16string& Out, const TTextComplement& C)
{
    AppendComplementStart(Out, C, C.Empty);
    if (!C.Caption.empty())
        AppendPartMarkup(Out, u"ComplCaption", C.Caption);
    // XmlBodyValue and XmlCtlgAssign go in unescaped at fixed places: before ComplBody and after
    // the tail.
    Out += C.XmlBodyValue;
    AppendPartMarkup(Out, u"ComplBody", C.Body);
    if (!C.Tail.empty())
        AppendPartMarkup(Out, u"ComplTail", C.Tail);
    Out += C.XmlCtlgAssign;
    Out += u"</TextComplement>";
}

void AppendBidComplementMarkup(std::u16string& Out, const TTextComplement& C)
{
    const bool open = C.IsOpen();
    // An open complement is marked Empty and gets an empty ComplBody without its body value.
    // Caption, tail and XmlCtlgAssign are never written here.
    AppendComplementStart(Out, C, open);
    if (!open)
        Out += C.XmlBodyValue;
    AppendPartMarkup(Out, u"ComplBody", open ? TRichText() : C.Body);
    Out += u"</TextComplement>";
}
