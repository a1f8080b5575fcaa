// QOR_STRLEN: the visible length of a text, from its first to its last
// visible character (a code above 32) inclusive; 0 for a text without a
// visible character.
#include "platform/ftext.h"
#include "qor/strings.h"
#include "runtime/visible_scan.h"

extern "C" QOR_API int64_t QOR_STRLEN(const char* STR, int64_t STR_len) noexcept {
  const int64_t n = STR_len < 0 ? 0 : STR_len;
  const int64_t first = qor::runtime::first_visible(STR, n);
  if (first == n) return 0;
  return qor::runtime::last_visible(STR, n) - first + 1;
}
