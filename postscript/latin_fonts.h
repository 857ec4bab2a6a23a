// Letters beyond ASCII in the PostScript document. The text fonts are
// re-encoded (StandardEncoding with the ISO Latin-1 letters in 160..255 and
// the typographic dashes and quotes of the standard fonts in 128..153), so
// that a document string holds each such letter as one octal escape. The
// re-encoding is written only into documents that need it: an ASCII
// description's document stays as it always was.
#pragma once

namespace vek {

/// The procedures that re-encode Helvetica, Helvetica-Bold and Courier and
/// make SF, SFB and SFC choose the re-encoded fonts.
const char* LatinFontsProlog();

/// The code of a character in the re-encoded fonts; ASCII characters keep
/// their own; -1 for a character the standard fonts do not have.
int DocumentCode(char32_t code);

}  // namespace vek
