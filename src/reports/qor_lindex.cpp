// QOR_LINDEX: the position of the last occurrence of PAT in TXT(1:L), L the
// visible length of TXT (for a left-aligned text, its last visible
// character); 0 when there is none or PAT is empty.
#include <cstdint>

#include "qor/reports.h"
#include "qor/strings.h"

extern "C" QOR_API int64_t QOR_LINDEX(const char* TXT, const char* PAT, int64_t TXT_len,
                                      int64_t PAT_len) noexcept {
  if (TXT == nullptr || PAT == nullptr || PAT_len <= 0) return 0;
  const int64_t l = QOR_STRLEN(TXT, TXT_len);
  int64_t last = 0;
  for (int64_t i = 1; i + PAT_len - 1 <= l; ++i) {
    int64_t k = 0;
    while (k < PAT_len && TXT[i - 1 + k] == PAT[k]) ++k;
    if (k == PAT_len) last = i;
  }
  return last;
}
