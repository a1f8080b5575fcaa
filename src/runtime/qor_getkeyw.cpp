// QOR_GETKEYW: the next blank-delimited word of a text.
//
// The result is the word found at or after POS together with the character
// that ends it (a code of 32 or below), cut to the result's length and padded
// with blanks; POS moves to the position after that character.  When no
// visible character is left the result is blank and POS stays as it was.
#include "platform/ftext.h"
#include "qor/strings.h"

extern "C" QOR_API void QOR_GETKEYW(char* RES, int64_t RES_len,  // out: the word
                                    const char* STR,
                                    int64_t* POS,  // in/out: where to look; moved past the word
                                    int64_t STR_len) noexcept {
  const qor::Text res(RES, RES_len);
  const qor::CText str(STR, STR_len);
  res.blank();
  const int64_t i = QOR_NEXTC(STR, POS, STR_len);
  if (i == 0) return;
  int64_t j = QOR_NEXTB(STR, &i, STR_len);
  if (j == 0) j = str.len();
  // STR(i : min(j, i + len(RES) - 1)), written without forming i + len(RES).
  res = str.sub(i, j).sub(1, res.len());
  *POS = j + 1;
}
