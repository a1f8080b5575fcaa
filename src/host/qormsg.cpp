// QORMSG: dispatch an operator message word by the solution mode.
//
//   MSG        MODE 1 (ON-LINE)   MODE 2 (ON-LINE:B)   other modes
//   "SLEEP  "  SLPONL             QOR_SLPOFL           nothing
//   "WAKE-UP"  WKPONL             QOR_WKPOFL           nothing
//   "ERROR  "  QORSCH             QORSCH               QORSCH when MODE > 0
//
// The word is the first 7 characters of MSG, compared exactly (a shorter
// text reads as padded with blanks); any other word does nothing.  The
// routines are called through their exported names, so a host's own
// scheduler hook QORSCH is the one that receives the errors.
#include <cstdint>

#include "platform/ftext.h"
#include "qor/online.h"

namespace {

constexpr int64_t kWordLen = 7;
constexpr int64_t kOnLine = 1;   // ON-LINE
constexpr int64_t kOnLineB = 2;  // ON-LINE:B

}  // namespace

extern "C" QOR_API void QORMSG(const int64_t* ICASE, const int64_t* MODE,
                               const char* MSG,  // in: the message word, 7 characters
                               const int64_t* IERRC, int64_t* ISTAT, const int64_t* ISTART,
                               int64_t MSG_len) noexcept {
  const qor::CText word = qor::CText(MSG, MSG_len).sub(1, kWordLen);
  const int64_t mode = *MODE;
  if (qor::text_eq(word, qor::lit("SLEEP"))) {
    if (mode == kOnLine) SLPONL(ICASE, MODE, ISTART);
    if (mode == kOnLineB) QOR_SLPOFL();
  } else if (qor::text_eq(word, qor::lit("WAKE-UP"))) {
    if (mode == kOnLine) WKPONL(ICASE, ISTAT);
    if (mode == kOnLineB) QOR_WKPOFL(ICASE, ISTAT);
  } else if (qor::text_eq(word, qor::lit("ERROR"))) {
    if (mode > 0) QORSCH(ICASE, MODE, MSG, IERRC, ISTAT, MSG_len);
  }
}
