// QOR_CHKBND: the initial point against the bounds at a fresh start.
//
// A square problem (NODOF 1) keeps its point and nothing is written.
// Otherwise each value of a variable that is not fixed and lies below a
// lower entry, then above an upper entry, is dealt with: a relative
// violation |X - bound| / max(|X|, 1) of at most 1e-10 (not a NaN) puts the
// value on the bound silently; a larger one is reported, and either a soft
// bound of a feasibility type (F or T) takes it up through its slack, or the
// value is moved onto the bound.  NMOVED is the larger of the lower and the
// upper move counts (not their sum), and a move cancels the warm start.
// The summary lines and, when soft bounds exist, their table follow.
//
// The bound lists hold one lower and one upper entry per variable, so NLB
// is the number of variables N, the slack unit's variables being the last
// 3 NSLK of them.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/data_blocks.h"
#include "host/feasibility_slacks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/problem_setup.h"
#include "runtime/message.h"

namespace {

using qor::host::BoundSide;
using qor::host::SlackArrays;

constexpr double kSilentMove = 1e-10;  // relative violation moved without a word
constexpr int64_t kDescLen = 30;

struct Counts {
  int64_t slacks[2] = {0, 0};  // activated, lower and upper
  int64_t moved[2] = {0, 0};   // values moved onto a lower and an upper bound
};

// The texts that differ between the two passes.
struct SideTexts {
  const char* outside;
  const char* value;
  const char* bound;
  const char* move;
};
constexpr SideTexts kTexts[] = {
    {" outside its LOWER bound.", " Initial value => ", " LOWER bound => ",
     " Its initial value will be moved to the LOWER bound."},
    {" outside its UPPER bound.", " Initial value = ", " Upper bound = ",
     " Its initial value will be moved to the UPPER bound."},
};

int side_index(BoundSide side) { return side == BoundSide::Lower ? 0 : 1; }

// Whether the relative violation is above the silent tolerance; a NaN is.
bool clearly_outside(double x, double bound) {
  const double relative = std::fabs(x - bound) / std::max(std::fabs(x), 1.0);
  return !(relative <= kSilentMove);
}

// Lines 1 to 4 of the buffer: the outside-bound notice of variable j.
void outside_notice(const SlackArrays& a, qor::CTextArray xdesc, BoundSide side, int64_t j,
                    double bound) {
  const SideTexts& t = kTexts[side_index(side)];
  const int64_t host = a.ivusr(j);
  qor::msg::buffer_line(1).blank();
  qor::fmt::Line(qor::msg::buffer_line(2))
      .a(" Information : Variable ")
      .i(host, 6)
      .a(" ")
      .a(qor::FixedText<kDescLen>(xdesc(host)))
      .a(" is initially");
  qor::msg::buffer_line(3) = t.outside;
  qor::fmt::Line(qor::msg::buffer_line(4)).a(t.value).d(a.x(j), 14, 7, 1).a(t.bound).d(bound, 14, 7, 1);
}

// One pass over the lower or the upper entries.
void check_side(const SlackArrays& a, qor::CTextArray bndtyp, qor::CTextArray xdesc,
                int64_t nslk, BoundSide side, Counts& counts) {
  const bool lower = side == BoundSide::Lower;
  const int64_t entries = lower ? a.nlb : a.nub;
  const int s = side_index(side);
  for (int64_t i = 1; i <= entries; ++i) {
    const int64_t j = lower ? a.ilb(i) : a.iub(i);
    if (a.fixflg(j).ch(1) == '*') continue;
    const double bound = lower ? a.bl(i) : a.bu(i);
    if (!(lower ? a.x(j) < bound : a.x(j) > bound)) continue;
    if (!clearly_outside(a.x(j), bound)) {
      a.x(j) = bound;
      continue;
    }
    outside_notice(a, xdesc, side, j, bound);
    int64_t k = 0;
    QOR_SLKIDX(&nslk, QORSBD.ISLK, &j, &k);
    const char type = bndtyp(j).ch(1);
    if ((type == 'F' || type == 'T') && k > 0) {
      qor::host::activate_slack(a, nslk, side, k, i);
      qor::msg::buffer_line(5) = " SLACK VARIABLE activated for this violation.";
      ++counts.slacks[s];
    } else {
      qor::msg::buffer_line(5) = " WARNING : This variable is not a FEASIBILITY type.";
      qor::msg::buffer_line(6) = kTexts[s].move;
      a.x(j) = bound;
      ++counts.moved[s];
    }
    qor::msg::send("STD,ACT");
  }
}

void slack_summary(const Counts& c) {
  qor::msg::buffer_line(1).blank();
  qor::msg::buffer_line(2).blank();
  qor::fmt::Line(qor::msg::buffer_line(3))
      .a(" Information : ")
      .i(c.slacks[0], 4)
      .a(" LOWER slacks activated and ")
      .i(c.slacks[1], 4)
      .a(" UPPER slacks activated.");
  qor::msg::send("STD,ACT");
}

void infeasibility_warning(const Counts& c) {
  for (int64_t l : {1, 2, 4, 7}) qor::msg::buffer_line(l).blank();
  qor::msg::buffer_line(3) = " WARNING : Potential INFEASIBILITY problems.";
  qor::fmt::Line(qor::msg::buffer_line(5))
      .a(" ").i(c.moved[0], 4).a(" initial guesses moved to LOWER bounds.");
  qor::fmt::Line(qor::msg::buffer_line(6))
      .a(" ").i(c.moved[1], 4).a(" initial guesses moved to UPPER bounds.");
  qor::msg::buffer_line(8) = " There may be no feasible solution due to BOUND restrictions on ";
  qor::msg::buffer_line(9) = " other variables.";
  qor::msg::send("STD,ACT");
}

void no_slack_lines(bool feasible) {
  qor::msg::buffer_line(1).blank();
  qor::msg::buffer_line(2).blank();
  qor::fmt::Line(qor::msg::buffer_line(3)).x(13).a(" Information : NO slack variables are active.");
  if (feasible)
    qor::fmt::Line(qor::msg::buffer_line(4)).x(13).a(" The initial point for this problem is FEASIBLE.");
  qor::msg::send("ACT");
}

}  // namespace

extern "C" QOR_API void QOR_CHKBND(const int64_t* NLB, const int64_t* NUB,
                                   const char* BNDTYP,  // (N) bound type letters
                                   char* PRBTYP, char* SPCTYP,  // in/out: letters by host number
                                   const int64_t* ILB, const int64_t* IUB,  // variable of each entry
                                   double* X,               // in/out: the initial point
                                   double* BL, double* BU,  // in/out: bound of each entry
                                   const char* XDESC,  // 30-character descriptions by host number
                                   char* FIXFLG,       // in/out (N): "*" fixed in the case
                                   const int64_t* NODOF,
                                   int64_t* IWARM,  // in/out: 0 once a value was moved
                                   const int64_t* IVUSR,  // (N) host numbers
                                   int64_t* NMOVED,       // out
                                   int64_t BNDTYP_len, int64_t PRBTYP_len, int64_t SPCTYP_len,
                                   int64_t XDESC_len, int64_t FIXFLG_len) noexcept {
  const SlackArrays a{.n = *NLB,
                      .nlb = *NLB,
                      .nub = *NUB,
                      .ilb = qor::Vec<const int64_t>(ILB),
                      .iub = qor::Vec<const int64_t>(IUB),
                      .ivusr = qor::Vec<const int64_t>(IVUSR),
                      .x = qor::Vec<double>(X),
                      .bl = qor::Vec<double>(BL),
                      .bu = qor::Vec<double>(BU),
                      .prbtyp = qor::TextArray(PRBTYP, PRBTYP_len),
                      .spctyp = qor::TextArray(SPCTYP, SPCTYP_len),
                      .fixflg = qor::TextArray(FIXFLG, FIXFLG_len)};
  const qor::CTextArray bndtyp(BNDTYP, BNDTYP_len), xdesc(XDESC, XDESC_len);
  *NMOVED = 0;
  const int64_t nslk = qor::host::usable_slack_count(a.n);
  if (nslk > 0) qor::host::reset_slacks(nslk);
  if (*NODOF == 1) return;
  if (nslk != QORSBD.NSLK) qor::host::warn_unusable_slack_count(a.n);

  Counts counts;
  check_side(a, bndtyp, xdesc, nslk, BoundSide::Lower, counts);
  check_side(a, bndtyp, xdesc, nslk, BoundSide::Upper, counts);

  const int64_t slacks = std::max(counts.slacks[0], counts.slacks[1]);
  *NMOVED = std::max(counts.moved[0], counts.moved[1]);
  if (slacks > 0) slack_summary(counts);
  if (*NMOVED > 0) {
    *IWARM = 0;
    infeasibility_warning(counts);
  }
  if (slacks == 0) no_slack_lines(*NMOVED == 0);
  if (nslk > 0) qor::host::report_slacks(a, nslk, xdesc);
}
