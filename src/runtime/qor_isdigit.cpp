// QOR_ISDIGIT: whether the first character of a text is a decimal digit
// (0 to 9); an empty text has none.
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/strings.h"
#include "runtime/number_cursor.h"

extern "C" QOR_API int64_t QOR_ISDIGIT(const char* C,  // in: its first character is tested
                                       int64_t C_len) noexcept {
  const qor::CText c(C, C_len);
  return qor::logical(!c.empty() && qor::number::is_digit(c(1)));
}
