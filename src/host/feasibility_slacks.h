// The feasibility slacks of soft bounds, as the initial-point check uses
// them: the usable count, the reset, the activation for a violated bound and
// the table of active slacks.  The soft-bound table is QORSBD; the slack
// unit's variables are the last 3 NSLK of the problem (x(k), then s+(k) =
// variable N-2 NSLK+k, then s-(k) = variable N-NSLK+k).
#ifndef QOR_HOST_FEASIBILITY_SLACKS_H
#define QOR_HOST_FEASIBILITY_SLACKS_H

#include <cstdint>

#include "platform/views.h"

namespace qor::host {

// NSLK when it lies in 0..min(1500, n/3), else 0: a larger count would
// reach past the table or put the slack unit's variables before variable 1.
int64_t usable_slack_count(int64_t n);
// The warning to STD and ACT that NSLK is read as 0 for n variables.
void warn_unusable_slack_count(int64_t n);

// The arrays of the initial-point check that an activation changes, by
// solver position except the letters (by host number IVUSR(j)).
struct SlackArrays {
  int64_t n;  // variables
  int64_t nlb, nub;
  Vec<const int64_t> ilb, iub, ivusr;
  Vec<double> x, bl, bu;
  TextArray prbtyp, spctyp, fixflg;
};

enum class BoundSide { Lower, Upper };

// Every soft bound inactive, its coefficients and target 0, and its weight
// 1 unless the MVD version is 3 or above.
void reset_slacks(int64_t nslk);

// Soft bound k takes up the violation of bound entry i (lower or upper) by
// its variable: the bound moves to the variable's value, the target keeps
// the old bound, the slack on the violated side gets the penalty 1e6 and
// becomes a decision variable (B/B), the other slack a calculated one.
void activate_slack(const SlackArrays& a, int64_t nslk, BoundSide side, int64_t k, int64_t i);

// The table of the active soft bounds to STD and ACT, ending with an empty
// line.  `xdesc` holds the descriptions by host number.
void report_slacks(const SlackArrays& a, int64_t nslk, CTextArray xdesc);

}  // namespace qor::host

#endif
