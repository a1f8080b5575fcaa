// The bounded-variable tables (initial and final) and the projected-active-
// constraint table of the solution report.
//
// A bounded-variable row shows the bound in force around the start value V0
// (X in the initial table, XBASE in the final one), from the variable's own
// host bounds XLB and XUB: tightened by the step bound, marked "{ }", or for
// a relaxed bound (letter R) moved by the relaxation, marked "[ ]" when it
// lies beyond the host bound.  A bound counts only inside +-T.
//
// A projected row names a bound of the QP's final working set: its value at
// its own entry of BL or BU, and its shadow price per unit of the variable
// (upper bounds with their sign turned).  Under the executive the price is
// converted into the objective's display unit per display unit of the
// variable; a factor that cannot be used leaves it unconverted.  A number
// beyond the bound entries (the QP slack's) has no variable: it shows a
// fixed description and the index 0.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/blocks.h"
#include "qor/condesc.h"
#include "qor/uom.h"
#include "qp/report_lines.h"
#include "reports/report_tables.h"
#include "reports/table_rows.h"
#include "runtime/effective_bound.h"

namespace {

using qor::CText;
using qor::FixedText;
using qor::qp::ReportLines;
using qor::reports::ReportArgs;
using qor::runtime::BoundSide;

constexpr double kOnBound = 1e-10;   // scaled distance of "LO", "UP", "FIX"
constexpr double kBeyond = -1e-5;    // scaled distance of "< LO", "> UP"
constexpr int64_t kDescLen = 40;

// ---- bounded-variable table -------------------------------------------------------------------

// Whether the solution case leaves the variable out of the table.
bool left_out(char p, char s, int64_t icase) {
  if (p == 'N') return true;
  switch (icase) {
    case 0: return p == 'O';
    case 1: return p == 'P';
    case 2: return s == 'P' || s == 'B' || p == 'O';
    case 3: return s == 'O' || s == 'B' || p == 'P';
    default: return false;
  }
}

struct Side {
  bool shown = false;   // a bound to show
  double bound = 0.0;   // in force, host units
  char open = ' ', close = ' ';
};

// The bound in force on one side and its marks.
Side side_in_force(BoundSide side, char ch, double v0, double host, double step) {
  Side s;
  s.bound = qor::runtime::bound_in_force(side, ch, v0, host, step, QORSBD.NSLK > 0);
  const bool tighter = side == BoundSide::Lower ? s.bound > host : s.bound < host;
  const bool wider = side == BoundSide::Lower ? s.bound < host : s.bound > host;
  if (ch == 'R' && wider) {
    s.open = '[';
    s.close = ']';
  } else if ((ch == 'R' || ch == 'S' || ch == 'T') && tighter) {
    s.open = '{';
    s.close = '}';
  }
  return s;
}

// The activity word from the unconverted values.
CText activity(const Side& lo, const Side& up, double x, double xs) {
  CText word = "    ";
  if (lo.shown) {
    if (std::fabs(x - lo.bound) / xs <= kOnBound) word = "  LO";
    if ((x - lo.bound) / xs <= kBeyond) word = "< LO";
  }
  if (up.shown) {
    if (std::fabs(up.bound - x) / xs <= kOnBound) word = "  UP";
    if ((up.bound - x) / xs <= kBeyond) word = "> UP";
  }
  if (lo.shown && up.shown && std::fabs(x - lo.bound) / xs <= kOnBound &&
      std::fabs(up.bound - x) / xs <= kOnBound)
    word = " FIX";
  return word;
}

void bounded_heading(ReportLines& out, qor::reports::BoundedTable which) {
  out.put(" ");
  out.blank();
  if (which == qor::reports::BoundedTable::initial)
    out.fmt().x(13).a("   I N I T I A L   B O U N D E D   V A R I A B L E S  ");
  else
    out.fmt().x(15).a("   F I N A L   B O U N D E D   V A R I A B L E S    ");
  out.blank();
  out.blank();
  out.put("   Note: Bounds larger than 9E+19 or less than -9E+19 are ignored in the ");
  out.put("         following list.         ");
  out.blank();
  out.put("         Bounds in { } indicate the bound is derived from the step bound ");
  out.blank();
  out.put("         Bounds in [ ] indicate the bound is derived from a relaxed bound ");
  out.blank();
  out.put("                                        Lower      Current       Upper        ");
  out.put(" Index     Variable Description         Bound       Value        Bound    Active");
  out.put("====== ============================= =========== ============ =========== ======");
  out.send();
}

void bounded_row(ReportLines& out, const ReportArgs& a, int64_t host, double x, const Side& lo,
                 const Side& up, double lb, double ub, CText act) {
  qor::fmt::Line l = out.fmt();
  l.i(host, 6).x(1).aw(a.xdesc(host), qor::reports::kXDescWidth);
  auto mark = [&](char c) { l.a(CText(&c, 1)); };
  if (lo.shown) {
    mark(lo.open);
    l.e(lb, 11, 4, 1);
    mark(lo.close);
  } else {
    l.x(1).x(4).a("---").x(4).x(1);
  }
  l.e(x, 12, 5, 1);
  if (up.shown) {
    mark(up.open);
    l.e(ub, 11, 4, 1);
    mark(up.close);
  } else {
    l.x(1).x(4).a("---").x(4).x(1);
  }
  l.x(1).aw(act, 4);
}

// ---- projected-active-constraint table -------------------------------------------------------

// The description of a number beyond the bound entries, as a 40-character
// text (left-aligned in its field).
const FixedText<kDescLen> kSlackDesc("QP slack variable");

// The objective's display factor (1 outside the executive or when the
// objective's factor cannot be used).
double objective_factor(const ReportArgs& a) {
  if (a.exe != 1) return 1.0;
  const double fac = a.uomfac(a.n + 1);
  if (fac == 0.0 || !std::isfinite(fac)) return 1.0;
  const double v = 1.0 / fac, one = 1.0;
  const int64_t base = 1;
  double out = v, unused = 0.0;
  QOR_XSCVQL(&v, &unused, &unused, &unused, &out, &unused, &unused, &unused, &one,
             a.iuom.ptr(a.n + 1), &a.exe, &base);
  return out;
}

void projected_row(ReportLines& out, const ReportArgs& a, int64_t ic, double factobj) {
  const int64_t m = a.m, mnlb = a.m + a.nlb;
  if (ic <= m) return;  // the equations and fixed variables come first
  if (ic > a.ncon) {
    if (ic > a.ncon + 2) return;  // no multiplier beyond the slack's two entries
    qor::fmt::Line l = out.fmt();
    l.i(0, 6).x(1).aw(kSlackDesc, kDescLen).x(4).aw("   See Above", 12).x(4);
    l.d(-a.alam(ic), 12, 5, 1);
    out.send();
    return;
  }
  FixedText<kDescLen> dsc;
  int64_t jv = 0;
  GETDSC(&a.m, &a.nlb, &a.nub, a.ilb.data(), a.iub.data(), qor::reports::first(a.xdesc), qor::reports::first(a.edesc), &ic,
         a.ivusr.data(), a.ieusr.data(), &jv, dsc.c, a.xdesc.elen(), a.edesc.elen(), kDescLen);
  const bool upper = ic > mnlb;
  double price = a.alam(ic) / a.xscale(jv);
  if (upper) price = -price;
  double bound = upper ? a.bu(ic - mnlb) : a.bl(ic - m);
  double x = a.x(jv), unit = 1.0;
  qor::reports::display(a, jv, bound, x, unit);
  if (a.exe == 1) {
    // Per display unit of the variable: the factor of a difference.
    const double f1 = qor::reports::display_difference(a, jv, 1.0);
    if (f1 != 0.0 && std::isfinite(f1)) price = price * factobj / f1;
  }
  qor::fmt::Line l = out.fmt();
  l.i(a.ivusr(jv), 6).x(1).aw(dsc.cview(), kDescLen).x(4).d(bound, 12, 5, 1).x(4);
  l.d(price, 12, 5, 1);
  out.send();
}

}  // namespace

namespace qor::reports {

double bound_threshold() { return static_cast<double>(0.9f) * QORBIG.BIGBND; }

void bounded_table(const ReportArgs& a, BoundedTable which) {
  ReportLines out("ACT");
  bounded_heading(out, which);
  const double t = bound_threshold();
  const int64_t icase = QORCAS.ICASE, lstact = QOR_QOROB1.LSTACT;
  bool none = true;
  for (int64_t i = 1; i <= a.n; ++i) {
    const int64_t host = a.ivusr(i);
    if (left_out(a.prbtyp(host).ch(1), a.spctyp(host).ch(1), icase)) continue;
    const char ch = a.bndtyp(host).ch(1);
    const double x = a.x(i), xs = a.xscale(i);
    const double v0 = which == BoundedTable::initial ? x : a.xbase(host);
    const double sb = std::fabs(a.stepb(host));
    Side lo = side_in_force(BoundSide::Lower, ch, v0, a.xlb(host), sb);
    Side up = side_in_force(BoundSide::Upper, ch, v0, a.xub(host), sb);
    double lb = lo.bound, shown_x = x, ub = up.bound;
    display(a, i, lb, shown_x, ub);
    double neg_t = -t, pos_t = t, unused = 0.0;
    display(a, i, neg_t, pos_t, unused);
    lo.shown = runtime::has_bound(ch, BoundSide::Lower) && lb > neg_t && lb > -t;
    up.shown = runtime::has_bound(ch, BoundSide::Upper) && ub < pos_t && ub < t;
    if (!lo.shown && !up.shown) continue;
    none = false;
    const CText act = activity(lo, up, x, xs);
    if (lstact != 0 && (lstact != 1 || act.trimmed_len() == 0)) continue;
    bounded_row(out, a, host, shown_x, lo, up, lb, ub, act);
  }
  if (none) {
    out.fmt().x(6).a("There are no bounded variables.");
    out.blank();
  }
  out.send();
}

void projected_table(const ReportArgs& a) {
  if (a.iprint == 0 || a.nactp <= QORFIX.NFIX + a.m) return;
  ReportLines out("ACT,OUT");
  out.blank(2);
  out.put("             Projected Active Constraints         "
          "                    Shadow   ");
  out.put(" Index          for the Next Iteration            "
          "    Bound           Price    ");
  out.put("====== =======================================   "
          " ============    =============");
  out.send();
  const double factobj = objective_factor(a);
  for (int64_t k = QORFIX.NFIX + a.m + 1; k <= a.nactp; ++k) projected_row(out, a, a.iactp(k), factobj);
}

}  // namespace qor::reports
