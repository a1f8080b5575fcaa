// QOR_STRLEN, QOR_STRLENB: where the visible characters of a text lie.
//
// A character is visible when its code is above 32.  QOR_STRLEN is a length
// (last visible position - first visible position + 1), QOR_STRLENB the last
// visible position; both are 0 for a text without a visible character.
#include "platform/ftext.h"
#include "qor/strings.h"

extern "C" QOR_API int64_t QOR_STRLEN(const char* STR, int64_t STR_len) noexcept {
  const qor::CText s(STR, STR_len);
  int64_t first = 0, last = -1;  // an all-blank text gives last - first + 1 = 0
  for (int64_t i = 1; i <= s.len(); ++i) {
    if (qor::is_blank_le32(s(i))) continue;
    if (first == 0) first = i;
    last = i;
  }
  return last - first + 1;
}

extern "C" QOR_API int64_t QOR_STRLENB(const char* STR, int64_t STR_len) noexcept {
  const qor::CText s(STR, STR_len);
  int64_t i = s.len();
  while (i >= 1 && qor::is_blank_le32(s(i))) --i;
  return i;
}
