// QOR_NEXTC: the next visible character (a code above 32) at or after a
// position.
//
// The scan runs forwards from IPOS to the end and gives 0 when nothing is
// found or IPOS lies beyond the end.  A position below 1 scans from position
// 1, so no character in front of the text is ever read.  QOR_NEXTB is its
// counterpart for the blanks.
#include "platform/ftext.h"
#include "qor/strings.h"

extern "C" QOR_API int64_t QOR_NEXTC(const char* STR,
                                     const int64_t* IPOS,  // in: first position to look at
                                     int64_t STR_len) noexcept {
  const qor::CText s(STR, STR_len);
  for (int64_t i = *IPOS < 1 ? 1 : *IPOS; i <= s.len(); ++i)
    if (!qor::is_blank_le32(s(i))) return i;
  return 0;
}
