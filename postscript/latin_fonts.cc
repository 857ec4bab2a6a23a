/*
 * Gives Unicode characters their byte codes in two re-encoded font sets and holds the PostScript
 * text that defines those sets. The character ranges and the glyph lists in the prologs agree by
 * position alone, so a change on one side needs the same change on the other. DocumentCode serves
 * the first set; ExtendedCode consults it and leaves to the first set whatever has a code there.
 * The second prolog looks up fonts the first one defines, so it works only after it.
 */
#include "postscript/latin_fonts.h"

namespace vek {

namespace {

/// The first code of the typographic characters, and the characters there
/// in their order (glyph names in LatinFontsProlog).
constexpr int kTypographicStart = 128;
// The index plus kTypographicStart is the code: 0x2013 gets 128 (/endash), 0x201C in fifth place
// gets 132 (/quotedblleft), and 0x0192 at the end gets 153 (/florin). An insertion anywhere but at
// the end shifts all later codes.
constexpr char32_t kTypographic[] = {
    0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x201A, 0x201E, 0x2039,
    0x203A, 0x2022, 0x2026, 0x2020, 0x2021, 0x2030, 0x2122, 0x0152, 0x0153,
    0x0160, 0x0161, 0x017D, 0x017E, 0x0178, 0x0141, 0x0142, 0x0192,
};

// ReEncode copies a font's dictionary without its FID, since definefont adds a new one, then swaps
// in VekEncoding and registers the copy under the new name. The glyphs from 160 on follow Latin-1,
// so 0xE4 finds /adieresis at 228. SF, SFB and SFC read FontSize when they run, so a new size
// takes effect at the next of these calls. The percent signs stand single because the writer
// prints this text through a "%s" format.
constexpr const char* kProlog =
    "%  Letters beyond ASCII: the text fonts re-encoded\n"
    "/VekEncoding StandardEncoding 256 array copy def\n"
    "VekEncoding 128 [/endash /emdash /quoteleft /quoteright /quotedblleft\n"
    "  /quotedblright /quotesinglbase /quotedblbase /guilsinglleft /guilsinglright\n"
    "  /bullet /ellipsis /dagger /daggerdbl /perthousand /trademark /OE /oe\n"
    "  /Scaron /scaron /Zcaron /zcaron /Ydieresis /Lslash /lslash /florin] putinterval\n"
    "VekEncoding 160 [/space /exclamdown /cent /sterling /currency /yen /brokenbar\n"
    "  /section /dieresis /copyright /ordfeminine /guillemotleft /logicalnot /hyphen\n"
    "  /registered /macron /degree /plusminus /twosuperior /threesuperior /acute /mu\n"
    "  /paragraph /periodcentered /cedilla /onesuperior /ordmasculine /guillemotright\n"
    "  /onequarter /onehalf /threequarters /questiondown /Agrave /Aacute /Acircumflex\n"
    "  /Atilde /Adieresis /Aring /AE /Ccedilla /Egrave /Eacute /Ecircumflex /Edieresis\n"
    "  /Igrave /Iacute /Icircumflex /Idieresis /Eth /Ntilde /Ograve /Oacute\n"
    "  /Ocircumflex /Otilde /Odieresis /multiply /Oslash /Ugrave /Uacute /Ucircumflex\n"
    "  /Udieresis /Yacute /Thorn /germandbls /agrave /aacute /acircumflex /atilde\n"
    "  /adieresis /aring /ae /ccedilla /egrave /eacute /ecircumflex /edieresis /igrave\n"
    "  /iacute /icircumflex /idieresis /eth /ntilde /ograve /oacute /ocircumflex\n"
    "  /otilde /odieresis /divide /oslash /ugrave /uacute /ucircumflex /udieresis\n"
    "  /yacute /thorn /ydieresis] putinterval\n"
    "/ReEncode {findfont dup length dict begin\n"
    "  {1 index /FID ne {def} {pop pop} ifelse} forall\n"
    "  /Encoding VekEncoding def currentdict end definefont pop} def\n"
    "/Helvetica-Vek /Helvetica ReEncode\n"
    "/Helvetica-Bold-Vek /Helvetica-Bold ReEncode\n"
    "/Courier-Vek /Courier ReEncode\n"
    "/SF {/Helvetica-Vek findfont FontSize FontFactor mul scalefont setfont} def\n"
    "/SFB {/Helvetica-Bold-Vek findfont FontSize FontFactor mul scalefont setfont} def\n"
    "/SFC {/Courier-Vek findfont FontSize FontFactor mul scalefont setfont} def\n";

/// The first letter of Latin Extended-A; the second encoding holds the
/// block in its order from kExtendedStart on.
constexpr char32_t kExtendedFirst = 0x0100, kExtendedLast = 0x017F;
// The block's 128 letters fill codes 128 to 255 exactly, with no room for another.
constexpr int kExtendedStart = 128;

// Written after kProlog. SF, SFB and SFC now also keep the font's twin in
// the second encoding, and XS and XB switch a text between the two.
constexpr const char* kExtendedProlog =
    "%  Letters of Latin Extended-A: a second encoding of the text fonts\n"
    "/VekEncodingX StandardEncoding 256 array copy def\n"
    "VekEncodingX 128 [/Amacron /amacron /Abreve /abreve /Aogonek /aogonek /Cacute\n"
    "  /cacute /Ccircumflex /ccircumflex /Cdotaccent /cdotaccent /Ccaron /ccaron\n"
    "  /Dcaron /dcaron /Dcroat /dcroat /Emacron /emacron /Ebreve /ebreve\n"
    "  /Edotaccent /edotaccent /Eogonek /eogonek /Ecaron /ecaron /Gcircumflex\n"
    "  /gcircumflex /Gbreve /gbreve /Gdotaccent /gdotaccent /Gcommaaccent\n"
    "  /gcommaaccent /Hcircumflex /hcircumflex /Hbar /hbar /Itilde /itilde /Imacron\n"
    "  /imacron /Ibreve /ibreve /Iogonek /iogonek /Idotaccent /dotlessi /IJ /ij\n"
    "  /Jcircumflex /jcircumflex /Kcommaaccent /kcommaaccent /kgreenlandic /Lacute\n"
    "  /lacute /Lcommaaccent /lcommaaccent /Lcaron /lcaron /Ldot /ldot /Lslash\n"
    "  /lslash /Nacute /nacute /Ncommaaccent /ncommaaccent /Ncaron /ncaron\n"
    "  /napostrophe /Eng /eng /Omacron /omacron /Obreve /obreve /Ohungarumlaut\n"
    "  /ohungarumlaut /OE /oe /Racute /racute /Rcommaaccent /rcommaaccent /Rcaron\n"
    "  /rcaron /Sacute /sacute /Scircumflex /scircumflex /Scedilla /scedilla\n"
    "  /Scaron /scaron /Tcommaaccent /tcommaaccent /Tcaron /tcaron /Tbar /tbar\n"
    "  /Utilde /utilde /Umacron /umacron /Ubreve /ubreve /Uring /uring\n"
    "  /Uhungarumlaut /uhungarumlaut /Uogonek /uogonek /Wcircumflex /wcircumflex\n"
    "  /Ycircumflex /ycircumflex /Ydieresis /Zacute /zacute /Zdotaccent /zdotaccent\n"
    "  /Zcaron /zcaron /longs] putinterval\n"
    "/ReEncodeX {findfont dup length dict begin\n"
    "  {1 index /FID ne {def} {pop pop} ifelse} forall\n"
    "  /Encoding VekEncodingX def currentdict end definefont pop} def\n"
    "/Helvetica-VekX /Helvetica ReEncodeX\n"
    "/Helvetica-Bold-VekX /Helvetica-Bold ReEncodeX\n"
    "/Courier-VekX /Courier ReEncodeX\n"
    "/VekScaled {findfont FontSize FontFactor mul scalefont} def\n"
    "/VekFonts {VekScaled /VekFontX exch def VekScaled dup /VekFont exch def setfont} def\n"
    "/SF {/Helvetica-Vek /Helvetica-VekX VekFonts} def\n"
    "/SFB {/Helvetica-Bold-Vek /Helvetica-Bold-VekX VekFonts} def\n"
    "/SFC {/Courier-Vek /Courier-VekX VekFonts} def\n"
    "/XS {VekFontX setfont} def\n"
    "/XB {VekFont setfont} def\n";

}  // namespace

// Both prologs are string literals: they last for the whole run, and the caller must not free
// them.
const char* LatinFontsProlog() { return kProlog; }

const char* ExtendedFontsProlog() { return kExtendedProlog; }

// Letters that the first encoding also holds are refused, which spares a text needless font
// switches: U+0160 is 146 there, so the result here is -1. The second glyph list names such
// letters all the same, because its positions must follow the block without gaps.
int ExtendedCode(char32_t code) {
  if (code < kExtendedFirst || code > kExtendedLast || DocumentCode(code) >= 0) return -1;
  // For example U+0119 is 25 places into the block and gets 153, where the list has /eogonek.
  return kExtendedStart + static_cast<int>(code - kExtendedFirst);
}

// The order of the tests matters little, as the ranges are disjoint, but the results are: 0 to
// 127, 128 to 153 and 160 to 255. Codes 154 to 159 are not given out.
int DocumentCode(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  // Latin-1 letters keep their value as code. The control characters 0x80 to 0x9F are left out
  // here, match nothing in the table below and end as -1.
  if (code >= 0xA0 && code <= 0xFF) return static_cast<int>(code);
  int slot = kTypographicStart;
  for (char32_t typographic : kTypographic) {
    if (typographic == code) return slot;
    ++slot;
  }
  return -1;
}

}  // namespace vek
