// QOR_NEXTC, QOR_NEXTB: the next visible character (code above 32) or the
// next blank (code 32 or below) at or after a position.
//
// Both scan forwards from IPOS to the end and give 0 when nothing is found or
// IPOS lies beyond the end.  A position below 1 scans from position 1, so no
// character in front of the text is ever read.
#include "platform/ftext.h"
#include "qor/strings.h"

namespace {

int64_t scan_from(qor::CText s, int64_t ipos, bool want_visible) {
  for (int64_t i = ipos < 1 ? 1 : ipos; i <= s.len(); ++i)
    if (qor::is_blank_le32(s(i)) != want_visible) return i;
  return 0;
}

}  // namespace

extern "C" QOR_API int64_t QOR_NEXTC(const char* STR,
                                     const int64_t* IPOS,  // in: first position to look at
                                     int64_t STR_len) noexcept {
  return scan_from(qor::CText(STR, STR_len), *IPOS, true);
}

extern "C" QOR_API int64_t QOR_NEXTB(const char* STR,
                                     const int64_t* IPOS,  // in: first position to look at
                                     int64_t STR_len) noexcept {
  return scan_from(qor::CText(STR, STR_len), *IPOS, false);
}
