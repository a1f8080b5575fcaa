// QOR_STRLENB: the position of the last visible character (a code above 32)
// of a text; 0 for a text without a visible character.
#include "platform/ftext.h"
#include "qor/strings.h"

extern "C" QOR_API int64_t QOR_STRLENB(const char* STR, int64_t STR_len) noexcept {
  const qor::CText s(STR, STR_len);
  int64_t i = s.len();
  while (i >= 1 && qor::is_blank_le32(s(i))) --i;
  return i;
}
