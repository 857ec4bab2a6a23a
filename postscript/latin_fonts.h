// Letters beyond ASCII in the PostScript document. The text fonts are
// re-encoded (StandardEncoding with the ISO Latin-1 letters in 160..255 and
// the typographic dashes and quotes of the standard fonts in 128..153), so
// that a document string holds each such letter as one octal escape. The
// re-encoding is written only into documents that need it: an ASCII
// description's document stays as it always was. The letters of Latin
// Extended-A that do not fit go into a second encoding, switched to within
// a text, written only into documents that have such a letter.
#pragma once

namespace vek {

/// The procedures that re-encode Helvetica, Helvetica-Bold and Courier and
/// make SF, SFB and SFC choose the re-encoded fonts.
const char* LatinFontsProlog();

/// The code of a character in the re-encoded fonts; ASCII characters keep
/// their own; -1 for a character the standard fonts do not have.
int DocumentCode(char32_t code);

/// The procedures of the second encoding, written after LatinFontsProlog
/// once a text needs it: the letters of Latin Extended-A (Polish, Czech,
/// Hungarian, Turkish, ...) that the first one has no room for, in fonts
/// of their own; SF, SFB and SFC choose both, and within a text XS
/// switches to the second encoding and XB back.
const char* ExtendedFontsProlog();

/// The code of a character in the second encoding (ASCII there too keeps
/// its own); -1 for one that is not there or is in the first already.
int ExtendedCode(char32_t code);

}  // namespace vek
