// QOR_QINDEX: the first position of a substring outside quoted text.
//
// A single quote opens a quoted stretch and the next one closes it; an
// occurrence that begins at a quote or inside a stretch does not count, so a
// SUB that begins with a quote is never found.  Every call starts outside
// quotes.  The result is 0 when there is no such occurrence.
#include "platform/ftext.h"
#include "qor/strings.h"

extern "C" QOR_API int64_t QOR_QINDEX(const char* STR, const char* SUB, int64_t STR_len,
                                      int64_t SUB_len) noexcept {
  const qor::CText str(STR, STR_len), sub(SUB, SUB_len);
  const std::string_view hay = str.sv(), needle = sub.sv();
  if (hay.find(needle) == std::string_view::npos) return 0;
  bool quoted = false;
  for (int64_t i = 1; i <= str.len() - sub.len() + 1; ++i) {
    if (str(i) == '\'')
      quoted = !quoted;
    else if (!quoted && hay.substr(static_cast<size_t>(i - 1)).starts_with(needle))
      return i;
  }
  return 0;
}
