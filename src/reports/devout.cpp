// DEVOUT: the output set-up of a run.  So far it establishes the problem
// path under the executive (the host's name, left-trimmed and upper-cased,
// into PRBNAM with LPRBNM, its first 40 characters into PLTA) and returns
// the position of the first blank of the name; it opens no report file and
// writes no banner yet.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/data_blocks.h"
#include "qor/reports.h"
#include "qor/strings.h"
#include "qor/symbols.h"

namespace {

// Position (1-based) of the first blank of text[0..len), or len+1.
int64_t first_blank(const char* text, int64_t len) {
  for (int64_t i = 0; i < len; ++i)
    if (text[i] == ' ') return i + 1;
  return len + 1;
}

}  // namespace

extern "C" QOR_API void DEVOUT(const int64_t* /*IPROG*/, const int64_t* INAME, char* PNAME,
                               int64_t* LPNAME, const int64_t* /*IPFREQ*/,
                               const char* /*SHRDIR*/, int64_t PNAME_len,
                               int64_t /*SHRDIR_len*/) noexcept {
  if (*INAME != 1) return;
  const int64_t len = std::max<int64_t>(PNAME_len, 0);
  if (QOR_INT("EXE", 3) == 1) {
    const int64_t n40 = std::min<int64_t>(len, sizeof QORPLT.PLTA);
    std::memset(QORPLT.PLTA, ' ', sizeof QORPLT.PLTA);
    std::memcpy(QORPLT.PLTA, PNAME, static_cast<size_t>(n40));
  }
  char trimmed[sizeof QORNAM.PRBNAM];
  QOR_LTRIM(trimmed, sizeof trimmed, PNAME, std::min<int64_t>(len, sizeof trimmed));
  QOR_UPPER(QORNAM.PRBNAM, sizeof QORNAM.PRBNAM, trimmed, sizeof trimmed);
  QORNAM.LPRBNM = first_blank(QORNAM.PRBNAM, sizeof QORNAM.PRBNAM);
  std::memset(PNAME, ' ', static_cast<size_t>(len));
  std::memcpy(PNAME, QORNAM.PRBNAM, static_cast<size_t>(std::min<int64_t>(len, sizeof QORNAM.PRBNAM)));
  *LPNAME = first_blank(PNAME, len);
}
