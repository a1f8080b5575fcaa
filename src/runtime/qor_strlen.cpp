// QOR_STRLEN: the visible length of a text, from its first to its last
// visible character (a code above 32) inclusive; 0 for a text without a
// visible character.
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
