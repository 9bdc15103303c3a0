#include "pdf/PdfFontMetrics.h"

namespace {

// Widths of the Adobe core-font metrics for the glyph that WinAnsiEncoding gives
// each code. Codes WinAnsiEncoding leaves undefined (127, 129, 141, 143, 144,
// 157) and the Euro sign count 556; 160 counts as a space and 173 as a hyphen.
constexpr std::uint16_t Regular[224] = {
    // 32-47: space ! " # $ % & ' ( ) * + , - . /
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    // 48-63: 0-9 : ; < = > ?
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    // 64-79: @ A-O
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    // 80-95: P-Z [ \ ] ^ _
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    // 96-111: ` a-o
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    // 112-127: p-z { | } ~ (127 undefined)
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584, 556,
    // 128-143: Euro, -, quotesinglbase, florin, quotedblbase, ellipsis, dagger, daggerdbl,
    //          circumflex, perthousand, Scaron, guilsinglleft, OE, -, Zcaron, -
    556, 556, 222, 556, 333, 1000, 556, 556, 333, 1000, 667, 333, 1000, 556, 611, 556,
    // 144-159: -, quoteleft, quoteright, quotedblleft, quotedblright, bullet, endash, emdash,
    //          tilde, trademark, scaron, guilsinglright, oe, -, zcaron, Ydieresis
    556, 222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500, 333, 944, 556, 500, 667,
    // 160-175: nbsp, exclamdown, cent, sterling, currency, yen, brokenbar, section,
    //          dieresis, copyright, ordfeminine, guillemotleft, logicalnot, soft hyphen, registered, macron
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    // 176-191: degree, plusminus, twosuperior, threesuperior, acute, mu, paragraph, periodcentered,
    //          cedilla, onesuperior, ordmasculine, guillemotright, onequarter, onehalf, threequarters, questiondown
    400, 584, 333, 333, 333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    // 192-207: Agrave-Aring, AE, Ccedilla, Egrave-Edieresis, Igrave-Idieresis
    667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    // 208-223: Eth, Ntilde, Ograve-Odieresis, multiply, Oslash, Ugrave-Udieresis, Yacute, Thorn, germandbls
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    // 224-239: agrave-aring, ae, ccedilla, egrave-edieresis, igrave-idieresis
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    // 240-255: eth, ntilde, ograve-odieresis, divide, oslash, ugrave-udieresis, yacute, thorn, ydieresis
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500,
};

constexpr std::uint16_t Bold[224] = {
    // 32-47
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    // 48-63
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    // 64-79
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    // 80-95
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    // 96-111
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    // 112-127
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584, 556,
    // 128-143
    556, 556, 278, 556, 500, 1000, 556, 556, 333, 1000, 667, 333, 1000, 556, 611, 556,
    // 144-159
    556, 278, 278, 500, 500, 350, 556, 1000, 333, 1000, 556, 333, 944, 556, 500, 667,
    // 160-175
    278, 333, 556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    // 176-191
    400, 584, 333, 333, 333, 611, 556, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    // 192-207
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    // 208-223
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    // 224-239
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 278, 278, 278, 278,
    // 240-255
    611, 611, 611, 611, 611, 611, 611, 584, 611, 611, 611, 611, 611, 556, 611, 556,
};

} // namespace

int HelveticaWidth(std::uint8_t Code, bool IsBold)
{
    if (Code < 32)
        return 0;
    return (IsBold ? Bold : Regular)[Code - 32];
}
