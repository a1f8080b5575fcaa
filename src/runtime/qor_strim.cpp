// QOR_STRIM: in-place left trim of the leading part STR(1:N) of a text, for
// the blank alone (code 32); tabs and other control characters count as
// characters.  A count beyond the text's own length is taken as that length,
// so nothing beyond the text is touched.
#include "platform/ftext.h"
#include "qor/strings.h"

extern "C" QOR_API void QOR_STRIM(const int64_t* N,  // in: length of the part to trim
                                  char* STR,         // in/out
                                  int64_t STR_len) noexcept {
  const qor::Text part = qor::Text(STR, STR_len).sub(1, *N);  // empty for N < 1
  int64_t k = 0;
  while (k < part.len() && qor::is_space(part.ch(k + 1))) ++k;
  if (k >= 1) part = part.from(k + 1);  // moves left and blanks the last k positions
}
