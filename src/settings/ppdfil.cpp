// PPDFIL: the host's entry to the problem-parameter file of the current
// problem.  It hands the call to QOR_PPDFIL with a blank directory, the
// problem path (the first LPRBNM-1 characters of PRBNAM, none when that is
// below 1), the title lines, the external-mode switch and the LU work
// length; IERR becomes -1 on a failure and is left alone otherwise.
#include <algorithm>
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "qor/ppd.h"

namespace {

constexpr int64_t kTitleLen = 80;

}  // namespace

extern "C" QOR_API void PPDFIL(const int64_t* NA,    // in: size counts; 5*NA+NB is used
                               const int64_t* NB,
                               const int64_t* MODE,  // in: 1 read, 0 write, other nothing
                               int64_t* IERR) noexcept {  // out: -1 on failure, else unchanged
  const int64_t len = std::clamp<int64_t>(QORNAM.LPRBNM - 1, 0, sizeof QORNAM.PRBNAM);
  const qor::CText blank = qor::lit(" ");
  QOR_PPDFIL(blank.data(), QORNAM.PRBNAM, OPTLBL.PPDTTL[0], &QOREXT.EXTMOD, NA, NB, &QORLUW.LICN,
             MODE, IERR, blank.len(), len, kTitleLen);
}
