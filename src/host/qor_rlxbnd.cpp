// QOR_RLXBND: open the bounds of the fixed variables, and of every variable
// of a square problem.
//
// QOR_SETBND closes both bounds of a fixed variable onto its value later, so
// opening them here only clears what the host gave.  A square problem (NODOF
// 1) has nothing to optimise: every bound is opened, the notice goes to OUT,
// and the Trust Region Radius becomes 1e20, which it stays until a settings
// source gives it again (the host is told so in qor/problem_setup.h).
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/problem_setup.h"
#include "runtime/message.h"

namespace {

constexpr double kOpen = 1e20;

void relaxation_notice() {
  qor::msg::buffer_line(1).blank();
  qor::msg::buffer_line(2) = " Information : No degrees of freedom detected in this case.";
  qor::msg::buffer_line(3) =
      " The bounds on variables that are NOT fixed in this problem have been relaxed.";
  qor::msg::send("OUT");
}

}  // namespace

extern "C" QOR_API void QOR_RLXBND(const int64_t* NLB, const int64_t* NUB,
                                   const int64_t* ILB, const int64_t* IUB,  // variable of each entry
                                   double* BL, double* BU,  // in/out: bound of each entry
                                   const char* FIXFLG,      // (N) "*" fixed in the case
                                   int64_t FIXFLG_len) noexcept {
  const int64_t nlb = *NLB, nub = *NUB;
  const qor::Vec<const int64_t> ilb(ILB), iub(IUB);
  const qor::Vec<double> bl(BL), bu(BU);
  const qor::CTextArray fixflg(FIXFLG, FIXFLG_len);
  for (int64_t i = 1; i <= nlb; ++i)
    if (fixflg(ilb(i)).ch(1) == '*') bl(i) = -kOpen;
  for (int64_t i = 1; i <= nub; ++i)
    if (fixflg(iub(i)).ch(1) == '*') bu(i) = kOpen;
  if (QORFIX.NODOF != 1) return;

  relaxation_notice();
  for (int64_t i = 1; i <= nlb; ++i) bl(i) = -kOpen;
  for (int64_t i = 1; i <= nub; ++i) bu(i) = kOpen;
  OPTCNV.RADIUS = kOpen;
}
