#pragma once

// A small PDF 1.4 writer: one page size for the whole document, the four
// Helvetica faces of the standard fonts in WinAnsiEncoding, text, lines, filled
// rectangles, PNG and JPEG pictures and AcroForm text fields with their own
// appearance streams and JavaScript actions.
//
// Callers place everything top-down in points: X from the left page edge, Y
// from the top edge (for text, Y is the baseline). Page contents are collected
// in memory; the whole file is assembled in one buffer and written in one step.

#include "model/Clock.h"
#include "model/GaebModel.h"
#include "pdf/PdfImage.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The face with ordinal n is the page resource /F(n+1) and file object n+3.
enum TPdfFont {
    pfRegular,    // Helvetica; also the form font /Helv
    pfBold,       // Helvetica-Bold
    pfItalic,     // Helvetica-Oblique
    pfBoldItalic, // Helvetica-BoldOblique
};

// No LV needs a picture of more pixels than this; a larger one would cost the
// writer and every viewer hundreds of megabytes to decode.
inline constexpr long long PdfMaxImagePixels = 50'000'000;
// AddImage's answer for a picture above PdfMaxImagePixels.
inline constexpr int PdfImageTooLarge = -2;

struct TPdfPage {
    std::string Content;     // operator lines, each ended by LF
    std::vector<int> Images; // image indexes drawn here, each once, in order of first use
};

// One AcroForm text field; owned by the document, handed to the caller to set its properties.
struct TPdfField {
    std::u16string Name;   // /T
    std::u16string Tooltip; // /TU; empty for none
    std::u16string Value;  // /V; empty for none
    int Page = 0;          // index of the page that was current when the field was added
    float X = 0, Y = 0, W = 0, H = 0; // rectangle, top-down; Y is the top edge
    bool ReadOnly = false;
    int Align = 0;         // quadding /Q: 0 left, 1 centred, 2 right
    float FontSize = 9;
    bool Background = false; // light-blue field background
    std::u16string Calc;      // JavaScript of the calculate action; empty for none
    std::u16string Format;    // ... of the format action
    std::u16string Keystroke; // ... of the keystroke action
};

class TPdfDocument {
public:
    TPdfDocument() = default;
    TPdfDocument(const TPdfDocument&) = delete;
    TPdfDocument& operator=(const TPdfDocument&) = delete;

    float PageWidth = 595.28f; // A4 portrait, the same for every page
    float PageHeight = 841.89f;
    std::u16string Title;   // document information
    std::u16string Subject;
    std::u16string Creator;
    TDateTime CreationDate; // local time, written without a time zone

    // Appends an empty page, makes it current and returns its index.
    int AddPage();
    // Throws std::out_of_range for an index outside 0 to PageCount() - 1; nothing changes then.
    void SelectPage(int Index);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    // Page Index as drawn so far (0 to PageCount() - 1).
    const TPdfPage& Page(int Index) const { return *FPages.at(static_cast<std::size_t>(Index)); }

    // Every drawing operation adds a page first when there is none. A Gray of 0
    // or less leaves the fill colour alone (black); 1 is white.
    void TextOut(float X, float Y, std::u16string_view S, TPdfFont Font, float Size, float Gray, bool Underline = false);
    void TextRight(float XRight, float Y, std::u16string_view S, TPdfFont Font, float Size, float Gray);
    void TextCenter(float XCenter, float Y, std::u16string_view S, TPdfFont Font, float Size, float Gray);
    void Line(float X1, float Y1, float X2, float Y2, float Width, float Gray);
    // (X, Y) is the top-left corner.
    void FillRect(float X, float Y, float W, float H, float Gray);

    // Registers a picture and returns its image index, or -1 when it cannot be
    // used (PxW = PxH = 0 then, and the document is unchanged). Identical bytes are
    // stored once; a PNG is kept only deflated. A picture whose header declares
    // more than PdfMaxImagePixels is refused unread with PdfImageTooLarge, PxW and
    // PxH holding the declared size. Never throws for bad picture data.
    int AddImage(TImageKind Kind, std::string_view Data, int& PxW, int& PxH);
    // Draws image Index scaled into the box with top-left corner (X, Y). An index
    // that names no image draws nothing.
    void DrawImage(int Index, float X, float Y, float W, float H);
    int ImageCount() const { return static_cast<int>(FImages.size()); }
    const TPdfImage& Image(int Index) const { return *FImages.at(static_cast<std::size_t>(Index)); }

    // Adds a field on the current page; the document owns it.
    TPdfField* AddTextField(std::u16string_view Name, float X, float Y, float W, float H);

    // Width of S in points; characters without a Windows-1252 byte measure as "?".
    static float TextWidth(std::u16string_view S, TPdfFont Font, float Size);
    // The same in whole 1/1000 em, which add up character by character:
    // TextWidth(S) is UnitsToPoints(TextUnits(S), Size).
    static long long TextUnits(std::u16string_view S, TPdfFont Font);
    static float UnitsToPoints(long long Units, float Size);
    // S when it fits into MaxW; else the longest start of S that fits with "…"
    // appended, trailing blanks removed before the "…" ("…" alone at worst).
    static std::u16string FitText(std::u16string_view S, TPdfFont Font, float Size, float MaxW);

    // The whole file, dated CreationDate; adds the first page when there is none.
    TBytes SaveToBytes();
    // Writes SaveToBytes() to FileName through WriteFileAtomic; raises EGaebError when it cannot.
    void SaveToFile(const std::string& FileName);

private:
    void EmitContent(std::string_view Line);
    TPdfPage& CurrentPage();

    std::vector<std::unique_ptr<TPdfPage>> FPages;
    std::vector<std::unique_ptr<TPdfImage>> FImages;
    std::unordered_map<std::string, int> FImageByKey; // TPdfImage::Key -> index in FImages
    std::vector<std::unique_ptr<TPdfField>> FFields;
    TPdfPage* FCur = nullptr; // not owning
    int FCurIndex = -1;
};
