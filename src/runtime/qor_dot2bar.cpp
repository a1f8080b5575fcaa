// QOR_DOT2BAR: make a name safe for a file name by turning every "." and
// every code-0 character between the first and the last visible character
// into "_".  Blanks around the name stay; a text without a visible character
// is unchanged.
#include "platform/ftext.h"
#include "qor/strings.h"

extern "C" QOR_API void QOR_DOT2BAR(char* STR,  // in/out
                                    int64_t STR_len) noexcept {
  const qor::Text str(STR, STR_len);
  const int64_t one = 1;
  const int64_t first = QOR_NEXTC(STR, &one, STR_len);
  if (first == 0) return;
  const qor::Text span = str.sub(first, first + QOR_STRLEN(STR, STR_len) - 1);
  for (int64_t i = 1; i <= span.len(); ++i)
    if (span.ch(i) == '.' || span.ch(i) == '\0') span.at(i) = '_';
}
