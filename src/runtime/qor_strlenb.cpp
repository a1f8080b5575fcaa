// QOR_STRLENB: the position of the last visible character (a code above 32)
// of a text; 0 for a text without a visible character.
#include "platform/ftext.h"
#include "qor/strings.h"
#include "runtime/visible_scan.h"

extern "C" QOR_API int64_t QOR_STRLENB(const char* STR, int64_t STR_len) noexcept {
  return qor::runtime::last_visible(STR, STR_len < 0 ? 0 : STR_len) + 1;
}
