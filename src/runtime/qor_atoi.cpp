// QOR_ATOI: an integer from text.
//
// Blanks (code 32 only) in front of the number are skipped, an optional sign
// is taken and then the digits as far as they go; what follows is ignored
// and a text without digits gives 0.  A digit run too long for an int64
// saturates at the int64 limits.
#include <cstdint>
#include <limits>

#include "platform/ftext.h"
#include "qor/strings.h"
#include "runtime/number_cursor.h"

extern "C" QOR_API int64_t QOR_ATOI(const char* STR, int64_t STR_len) noexcept {
  using qor::number::is_digit;
  using qor::number::value_of;
  qor::number::Cursor r{qor::CText(STR, STR_len)};
  if (!r.skip_blanks()) return 0;
  bool negative = false;
  if (r.c() == '+' || r.c() == '-') {
    if (r.last()) return 0;
    negative = r.c() == '-';
    ++r.i;
  }
  // Accumulate towards the sign so that both limits are reachable exactly.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t v = 0;
  for (; r.more() && is_digit(r.c()); ++r.i) {
    const int d = value_of(r.c());
    if (negative)
      v = (v < (kMin + d) / 10) ? kMin : v * 10 - d;
    else
      v = (v > (kMax - d) / 10) ? kMax : v * 10 + d;
  }
  return v;
}
