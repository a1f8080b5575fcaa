// QOR_LTRIM: a text from its first visible character (code above 32) on.
//
// The result is cut or padded with blanks to its own length.  A text without a
// visible character gives its last character followed by blanks (all blanks
// for a blank text); an empty text gives a blank result.
#include "platform/ftext.h"
#include "qor/strings.h"

extern "C" QOR_API void QOR_LTRIM(char* RES, int64_t RES_len,  // out: trimmed text
                                  const char* STR, int64_t STR_len) noexcept {
  const qor::Text res(RES, RES_len);
  const qor::CText str(STR, STR_len);
  if (str.empty()) {
    res.blank();
    return;
  }
  int64_t k = 1;
  while (k < str.len() && qor::is_blank_le32(str(k))) ++k;
  res = str.from(k);
}
