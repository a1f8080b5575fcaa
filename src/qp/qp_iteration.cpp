// The stages of one QORQPS iteration: from a gradient to the next change of
// the working set.
//
//   multipliers       one transposed solve gives the multipliers and the
//                     reduced gradient (with the adjustments of a singular
//                     basis)
//   count             the iteration count and its limits
//   direction         PZ = -H*(reduced gradient) on the free positions
//   drop search       the most negative multiplier of a droppable entry,
//                     then the decision: end, drop or move
//   search            SDIR from PZ by one solve; in the second phase the
//                     caller's B*SDIR is asked for
//   to minimum        the step to the minimum along SDIR
//   ratio             the step to the nearest bound
//   step              an unconstrained step; the caller's new gradient then
//                     feeds the pair update of the reduced inverse Hessian
//   add               the blocking bound enters: relabelled or by a line
//                     replacement of the basis
//   drop              the dropped entry's position becomes free
//   saturation        a direction for a singular basis whose direction
//                     vanished
//
// The step to the minimum is kept with the part of it taken along the same
// SDIR, so that the ratio test repeated after a singular bound addition
// caps the step by what remains of it.  A direction uphill in the second
// phase (a negative step to the minimum) is reversed.  The dependency lists
// of the factorisation are used only where their entries are in range.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/data_blocks.h"
#include "linalg/basis_shared.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/condesc.h"
#include "qor/qp.h"
#include "qor/qp_working_set.h"
#include "qor/vectors.h"
#include "qp/dots_with.h"
#include "qp/qp_core.h"
#include "runtime/message.h"

namespace qor::qp {

namespace {

constexpr double kBig = 1e37;
constexpr int64_t kUnbounded = -455;
constexpr int64_t kDirectionInvalid = -335;
constexpr int64_t kTooManyResets = -755;
constexpr int64_t kTightIteration = 1000000;
constexpr int64_t kPhase1CapFactor = 100;  // times the QPITPA = 10 limit

double eps10() { return QORCON.EPS10; }
double eps20() { return QORCON.EPS20; }

// The first index of the largest |v(i)|, i = lo..hi, and that value; a NaN
// makes the value NaN.
struct Largest {
  double value = 0.0;
  int64_t index = 0;
};
Largest largest(Vec<const double> v, int64_t lo, int64_t hi) {
  Largest r;
  for (int64_t i = lo; i <= hi; ++i) {
    const double a = std::fabs(v(i));
    if (std::isnan(a)) {
      r.value = a;
      if (r.index == 0) r.index = i;
      return r;
    }
    if (a > r.value) {
      r.value = a;
      r.index = i;
    }
  }
  return r;
}

Stage end_with(int64_t qpconv) {
  QPCNTS.QPCONV = qpconv;
  return Stage::exit;
}
Stage fail_with(Qp& q, int64_t info) {
  q.info() = info;
  return Stage::exit;
}
// The end of a first phase that gives up: no feasible point, INFO -QPITER.
Stage first_phase_failure(Qp& q) {
  state().phase1_limit = true;
  no_feasible_point_box();
  return fail_with(q, -QPCNTS.QPITER);
}
Stage ask(Qp& q, int64_t code, Awaiting w) {
  *q.a.IREVCM = code;
  state().awaiting = w;
  return Stage::done;
}

// The bound entry index of a working-set label (0 for an equation or a
// free-variable label).
int64_t entry_index(const Qp& q, int64_t c) {
  if (c <= q.m) return 0;
  if (c <= q.m + q.nlq) return c - q.m;
  if (c <= q.kpsi) return c - q.m - q.nlq;
  return 0;
}

// The dependencies usable: min(NDEP, 100).
int64_t dependencies() {
  const QpState& st = state();
  return std::clamp<int64_t>(st.ndep, 0, kMaxDep);
}

// The 40-character description of constraint c and its variable.
struct Described {
  std::string text;
  int64_t var = 0;
};
Described describe(const Qp& q, int64_t c) {
  FixedText<40> dsc;
  Described r;
  GETDSC(&q.m, &q.nlq, &q.nuq, q.a.ILB, q.a.IUB, q.a.XDESC, q.a.EDESC, &c, q.a.IVUSR, q.a.IEUSR,
         &r.var, dsc.c, q.a.XDESC_len, q.a.EDESC_len, 40);
  r.text = dsc.str();
  return r;
}

// The first 20 characters of the description of variable j.
std::string variable_text(const Qp& q, int64_t j) {
  const int64_t host = Vec<const int64_t>(q.a.IVUSR)(j);
  if (host < 1) return std::string(20, ' ');
  std::string s(q.a.XDESC + (host - 1) * q.a.XDESC_len,
                static_cast<size_t>(std::min<int64_t>(q.a.XDESC_len, 20)));
  s.resize(20, ' ');
  return s;
}

void out_line(CText s) {
  Lines out;
  out.blank();
  out.put(0, s);
  out.send("OUT");
}

void unbounded_box(bool dependencies_action) {
  msg::Box box(CText(msg::kError), {.width = 53, .indent = 15, .text_indent = 0});
  box.text("  Error return due to an UNBOUNDED SOLUTION in the QP");
  box.text("  subproblem.  The search direction was large and no");
  box.text("  bound was encountered.");
  box.blank();
  if (dependencies_action) {
    box.text("  Action : Make sure all independent variables have");
    box.text("           bounds.");
    box.send("OUT");
  } else {
    box.text("  Action : Check the EO Solver Report for diagnostic");
    box.text("           messages.");
    box.send("STD");
  }
}

// Multipliers of dependent equations beyond `limit` become PIVZER+1e-5,
// with their line at print levels above `level`.
void dependent_equations(Qp& q, double limit, int64_t level) {
  QpState& st = state();
  const Vec<double> yact = q.yact();
  for (int64_t i = 0; i < dependencies(); ++i) {
    const int64_t e = st.depeqn[i];
    if (e < 1 || e > q.m || e > q.nqp) continue;
    if (!(std::fabs(yact(e)) > limit)) continue;
    if (OPTQPC.LPRINT > level) {
      Lines out;
      out.line()
          .a(" *** Dependent equation shadow price = ")
          .d(yact(e), 12, 3, 1)
          .a(" reset to zero");
      out.send("OUT");
    }
    yact(e) = QORHSL.PIVZER + 1e-5;
  }
}

// GRAD's entries up to 1e-10 in magnitude become 0; QPRHS := GRAD; the
// multiplier solve into YACT.
//
// While the slack bound is active its line -e(NQP) is in the basis, so the
// slack's gradient component (the weight -PSIGRD) goes to the slack
// bound's multiplier alone: B^T y = g equals B^T y' = g - g(NQP) e(NQP) with
// y = y' + (-g(NQP)) e(IPSI).  Solving for y' keeps a weight of 1e15 out of
// the other multipliers and the reduced gradient, which would otherwise
// carry its rounding (1e15 times the rounding unit, enough to stall the
// second phase).
bool multiplier_solve(Qp& q) {
  const Vec<double> grad = q.grad(), rhs(q.qprhs);
  for (int64_t i = 1; i <= q.nqp; ++i) {
    if (std::fabs(grad(i)) <= eps10()) grad(i) = 0.0;
    rhs(i) = grad(i);
  }
  const int64_t ipsi = state().ipsi;
  const bool decouple = ipsi > 0 && ipsi <= q.nact() && q.iact()(ipsi) == q.kpsi;
  if (decouple) rhs(q.nqp) = 0.0;
  if (!basis_solve(q, 1)) return false;
  if (decouple) q.yact()(ipsi) -= grad(q.nqp);
  return true;
}

void ratio_block(Qp& q) {
  const QpState& st = state();
  Lines out;
  out.blank();
  const auto row = [&out](const char* label, double v) {
    out.line().a(CText(label)).d(v, 12, 5, 1);
  };
  row(" OBJECTIVE FUNCTION....................... ", *q.a.QPVAL);
  row(" Reduced search direction norm (onorm).... ", st.znrm);
  row(" Full search direction norm (snorm)....... ", st.snrm);
  row(" Objective fcn gradient norm (gnorm)...... ", st.gnrm);
  row(" Step to unconstrained minimum (alpha).... ", st.stplen);
  row(" Step to closest bound (beta)............. ", st.beta);
  out.line().a(" Closest bound => ").a(CText(describe(q, st.iadd).text));
  out.blank();
  out.send("OUT");
}

void add_block(Qp& q, bool relabelled) {
  const QpState& st = state();
  Lines out;
  out.blank();
  out.line().a(" Constraint ADD => ").a(CText(describe(q, st.iadd).text));
  out.line().a("   Constraint index........... ").i(st.iadd, 6);
  out.line()
      .a(relabelled ? "   FOUND in matrix as column.. " : "   Column to be REPLACED...... ")
      .i(st.jpos, 6);
  out.line().a("   Move this to column........ ").i(q.nact(), 6);
  out.blank();
  out.send("OUT");
}

void drop_block(Qp& q) {
  const QpState& st = state();
  Lines out;
  out.blank();
  out.line().a(" Constraint DROP => ").a(CText(describe(q, st.idrop).text));
  out.line().a("   Constraint index........... ").i(st.idrop, 6);
  out.line().a("   Column location............ ").i(st.jpos, 6);
  out.line().a("   Move this to column........ ").i(q.nact(), 6);
  out.blank();
  out.send("OUT");
}

void tight_bound_information(Qp& q) {
  const int64_t c = state().iadd;
  const Described d = describe(q, c);
  const bool lower = c <= q.m + q.nlq;
  const int64_t e = entry_index(q, c);
  const int64_t v = lower ? Vec<const int64_t>(q.a.ILB)(e) : Vec<const int64_t>(q.a.IUB)(e);
  if (v < 1 || v > q.nqp) return;
  const double b = lower ? Vec<const double>(q.a.XMIN)(e) : Vec<const double>(q.a.XMAX)(e);
  const double user = Vec<const double>(q.a.XSCALE)(v) * (b + Vec<const double>(q.a.X)(v));
  Lines out;
  out.blank();
  out.put(5, "Information: the following variable bound may be too tight");
  out.line().x(5).a("     ").i(Vec<const int64_t>(q.a.IVUSR)(v), 6).a(": ").a(CText(d.text));
  out.line().x(5).a(lower ? " X minimum = " : " X maximum = ").d(user, 14, 7, 1);
  out.put(5, "Check the validity of this bound.");
  out.send("STD,OUT,ACT");
}

// A direction for a singular basis whose direction vanished.
void saturate(Qp& q) {
  QpState& st = state();
  if (OPTQPC.LPRINT > 1) out_line(" *** Saturating a singular basis ... ");
  const Vec<int64_t> iact = q.iact();
  const Vec<double> sdir = q.sdir(), pz = q.vpz();
  for (int64_t i = 0; i < dependencies(); ++i) {
    if (!q.phase2()) {
      for (int64_t j = q.nact() + 1; j <= q.nqp; ++j) {
        if (iact(j) != q.kpsi) continue;
        const double p = QORQPP.PSIGRD;
        sdir(q.nqp) = p;
        pz(j) = p;
        st.snrm = st.znrm = p;
        return;
      }
    }
    const int64_t k = st.depind[i];
    if (k < 1 || k > q.nqp) continue;
    for (int64_t j = q.nact() + 1; j <= q.nqp; ++j) {
      if (entry_index(q, iact(j)) != k) continue;
      sdir(k) = 1.0;
      pz(j) = 1.0;
      st.snrm = st.znrm = 1.0;
      return;
    }
  }
}

}  // namespace

// ---- multipliers ----------------------------------------------------------------------------
Stage multipliers(Qp& q) {
  QpState& st = state();
  if (!multiplier_solve(q)) return Stage::exit;
  if (st.ndep > 0 && is_true(QORPRT.LUSNGF)) {
    const double pivzer = QORHSL.PIVZER;
    dependent_equations(q, 0.1 / (pivzer + 1e-15), 2);
    const Vec<int64_t> iact = q.iact();
    const Vec<double> yact = q.yact();
    for (int64_t i = 0; i < dependencies(); ++i) {
      const int64_t k = st.depind[i];
      if (k < 1 || k > q.nqp) continue;
      for (int64_t j = q.nact() + 1; j <= q.nqp; ++j) {
        if (entry_index(q, iact(j)) != k || !(yact(j) > 1.0 / (pivzer + 1e-15))) continue;
        if (OPTQPC.LPRINT > 2) out_line(" *** Singular reduced gradient adjustment ... ");
        yact(j) *= pivzer;
      }
    }
  }
  return Stage::count;
}

// ---- count ----------------------------------------------------------------------------------
Stage count_iteration(Qp& q) {
  QpState& st = state();
  QPCNTS.QPITER += 1;
  if (OPTQPC.LPRINT == 3) {
    Lines out;
    out.blank();
    out.line().a(" QP Iteration => ").i(QPCNTS.QPITER, 6);
    out.send("OUT");
    qp_report(q, 2);
  }
  if (q.iter == 0 && OPTACT.IOPSET == 1 && QPCNTS.QPITER == 1) qp_report(q, 8);
  st.dropped = 0;
  st.itmax = iteration_limit(OPTQPC.QPITPA, q.ndof, q.iter);
  if (QPCNTS.QPITER > st.itmax) {
    if (q.phase2()) return end_with(7);
    // The first phase may also take an iteration for each bound it may have
    // to move (QP First Phase Limit BOUNDS).  QPITPA 0 lifts its limit, but
    // not without end: a degenerate cycle is stopped at a hundred times the
    // usual limit.
    const int64_t work = OPTQPC.IP1LIM == 0 ? 0 : st.phase1_work;
    const int64_t usual = std::max<int64_t>(10 * q.ndof, 1) + work;
    const bool unlimited = OPTQPC.QPITPA == 0.0;
    if (unlimited ? QPCNTS.QPITER > kPhase1CapFactor * usual
                  : QPCNTS.QPITER > st.itmax + work)
      return first_phase_failure(q);
  }
  if (st.nnoadd > q.ndof + 5) return end_with(11);
  return Stage::direction;
}

// ---- reduced direction ----------------------------------------------------------------------
Stage reduced_direction(Qp& q) {
  QpState& st = state();
  st.znrm = 0.0;
  if (q.nact() < q.nqp) {
    const int64_t kh = q.nact() + q.hz.off() + 1;
    hz_product(q.hz, st.hz, kh, q.a.YACT, q.pz);
    const Vec<double> pz = q.vpz();
    for (int64_t i = q.nact() + 1; i <= q.nqp; ++i) pz(i) = -pz(i);
    st.znrm = largest(Vec<const double>(q.pz), q.nact() + 1, q.nqp).value;
    if (std::isnan(st.znrm) || st.znrm >= kBig) {
      unbounded_box(true);
      return fail_with(q, kDirectionInvalid);
    }
  }
  return Stage::drop_search;
}

// ---- drop rule and decision -----------------------------------------------------------------
// The candidate of a drop: the first active bound with the most negative
// multiplier, neither a fixed variable's nor the slack's, into IDROP (0 for
// none), JPOS and YMIN.
void drop_candidate(Qp& q) {
  QpState& st = state();
  const Vec<int64_t> iact = q.iact();
  const Vec<double> yact = q.yact();
  st.idrop = 0;
  if (q.nact() <= q.mnfix) return;
  st.ymin = 0.0;
  for (int64_t j = q.mnfix + 1; j <= q.nact(); ++j) {
    const double y = yact(j);
    if (y != 0.0 && y < st.ymin && iact(j) != q.kpsi) {
      st.ymin = y;
      st.idrop = iact(j);
      st.jpos = j;
    }
  }
}

Stage drop_search(Qp& q) {
  QpState& st = state();
  drop_candidate(q);
  // A saturated direction at a vertex of a singular basis.  The
  // relabelling waits for the exit, so that this QP goes on with labels
  // that agree with its factors.
  if (st.snrm > 0.001 * QORQPP.PSIGRD && st.ndep > 0 && q.nact() == q.nqp && st.depind[0] > 0 &&
      !st.relabel_deferred) {
    if (OPTQPC.LPRINT > 1) out_line(" *** Reconstructing a singular basis ... ");
    st.relabel_deferred = true;
  }
  if (st.idrop == 0) {
    if (q.nact() == q.nqp) return end_with(1);
    st.gnrm = largest(Vec<const double>(q.a.GRAD), 1, q.nqp).value;
    if (st.gnrm <= q.qptol) return end_with(2);
    return Stage::search;
  }
  if (q.nact() == q.nqp) return Stage::drop;
  return st.znrm > 0.5 * std::fabs(st.ymin) ? Stage::search : Stage::drop;
}

// ---- search direction -----------------------------------------------------------------------
Stage search_direction(Qp& q) {
  QpState& st = state();
  const Vec<double> rhs(q.qprhs), pz = q.vpz(), sdir = q.sdir(), grad = q.grad();
  const Vec<const int64_t> icol = q.icol();
  for (int64_t i = 1; i <= q.nqp; ++i) rhs(i) = 0.0;
  for (int64_t i = q.nact() + 1; i <= q.nqp; ++i) {
    const int64_t c = icol(i);
    const int64_t k = basis::magnitude(c);
    if (k >= 1 && k <= q.nqp) rhs(k) = c < 0 ? -pz(i) : pz(i);
  }
  const bool backward = QORPRT.LUPRT == 1;
  if (backward) st.jobc = 2;
  const bool solved = basis_solve(q, 2);
  st.jobc = 1;
  if (!solved) return Stage::exit;
  if (backward && OPTQPC.LPRINT == 3) {
    Lines out;
    out.blank();
    out.blank();
    out.put(1, "Backward Errors of QP Search Direction");
    out.put(1, "       Error 1         Error 2");
    out.put(1, "       ---------       ---------");
    out.line().x(5).d(st.err48[0], 12, 3, 1).x(4).d(st.err48[1], 12, 3, 1);
    out.send("OUT");
  }
  // The active slack bound holds the slack: its component is 0 but for
  // rounding, which the weight PSIGRD would magnify in the step to the
  // minimum.
  if (q.phase2()) sdir(q.nqp) = 0.0;
  if (OPTQPC.LPRINT == 3) qp_report(q, 3);
  if (st.znrm <= q.qptol && st.ndep == 0) return end_with(3);
  const Largest s = largest(Vec<const double>(q.a.SDIR), 1, q.nqp);
  st.snrm = s.value;
  st.jbig = s.index;
  if (st.snrm <= q.qptol) {
    if (st.ndep == 0) return end_with(5);
    saturate(q);
  }
  st.taken = 0.0;
  if (q.phase2()) {
    st.sscale = std::fmax(1.0, st.snrm);
    if (st.sscale != 1.0) {  // a division by 1 changes nothing
      for (int64_t i = 1; i <= q.nqp; ++i) {
        sdir(i) /= st.sscale;
        grad(i) /= st.sscale;
      }
    }
    return ask(q, 2, Awaiting::product);
  }
  st.stplen = st.to_min = kBig;
  return Stage::ratio;
}

// ---- step to the minimum --------------------------------------------------------------------
Stage to_minimum(Qp& q) {
  QpState& st = state();
  const Vec<double> sdir = q.sdir(), grad = q.grad(), pz = q.vpz();
  const TwoDots dots = two_dots_with(q.nqp, q.a.SDIR, q.a.WQP, q.a.GRAD);
  const double sbs = dots.a, gs = dots.b;
  if (sbs > eps20() * std::fabs(gs) || std::isnan(sbs) || std::isnan(gs))
    st.stplen = -gs / sbs;
  else
    st.stplen = kBig;
  const bool saturated = st.ndep > 0 && st.snrm == 1.0 && st.znrm == 1.0;
  if (saturated && st.stplen < eps20()) st.stplen = kBig;
  if (st.sscale != 1.0) {
    for (int64_t i = 1; i <= q.nqp; ++i) {
      grad(i) *= st.sscale;
      sdir(i) *= st.sscale;
    }
  }
  // A minimum behind the start: the direction goes uphill, so it is
  // reversed and the step taken forward along it.
  if (!saturated && st.stplen < 0.0) {
    for (int64_t i = 1; i <= q.nqp; ++i) sdir(i) = -sdir(i);
    for (int64_t i = q.nact() + 1; i <= q.nqp; ++i) pz(i) = -pz(i);
    st.stplen = -st.stplen;
  }
  st.to_min = st.stplen;
  return Stage::ratio;
}

// ---- ratio test -----------------------------------------------------------------------------
Stage ratio_test(Qp& q) {
  QpState& st = state();
  const double cap = st.to_min >= kBig ? kBig : st.to_min - st.taken;
  const double tol = eps10();
  st.stplen = cap;
  MAXSTP(&q.m, &q.nlq, &q.nuq, q.a.D, q.a.SDIR, q.a.XMIN, q.a.XMAX, q.a.ILB, q.a.IUB, q.a.BNDFLG,
         &st.snrm, &cap, &st.beta, &st.iadd, &tol, q.a.BNDFLG_len);
  if (OPTQPC.LPRINT == 3) {
    ratio_block(q);
    int64_t chk = 0;
    CHKRES(&q.nqp, &q.m, q.a.D, q.a.JCOL, q.a.JROW, q.a.JAC, q.a.EDESC, &tol, q.a.IEUSR, &chk,
           q.a.EDESC_len);
  }
  st.stplen = st.beta;
  if (st.beta >= kBig && st.iadd == 0) {
    if (st.znrm > q.qptol || !q.phase2()) {
      if (st.ndep < 1) {
        unbounded_box(false);
        const double bignum = kBig;
        QOR_UNBNDQP(&q.nqp, &q.m, &QORFIX.NFIX, &st.jbig, q.a.JROW, q.a.JCOL, &bignum, q.a.JAC,
                    q.a.IVUSR, q.a.XDESC, q.a.IEUSR, q.a.EDESC, q.a.PRBTYP, q.a.SPCTYP, q.a.SDIR,
                    q.a.XSCALE, q.a.RSCALE, q.a.XDESC_len, q.a.EDESC_len, q.a.PRBTYP_len,
                    q.a.SPCTYP_len);
        return fail_with(q, kUnbounded);
      }
      return end_with(12);
    }
    return end_with(9);
  }
  return st.iadd == 0 ? Stage::step : Stage::add;
}

// ---- unconstrained step ---------------------------------------------------------------------
Stage unconstrained_step(Qp& q) {
  QpState& st = state();
  if (OPTQPC.LPRINT == 3) out_line(" Taking the step to the UNCONSTRAINED MINIMUM ");
  const Vec<double> d = q.d(), sdir = q.sdir(), pz = q.vpz(), yact = q.yact(), qpt1(q.qpt1);
  for (int64_t i = 1; i <= q.nqp; ++i) {
    d(i) += st.stplen * sdir(i);
    qpt1(i) = yact(i);
  }
  // The reduced step of the pair is the whole step along this direction,
  // a part of which may have been taken before a singular bound addition.
  const double along = st.taken + st.stplen;
  for (int64_t i = q.nact() + 1; i <= q.nqp; ++i) pz(i) *= along;
  if (std::fabs(st.stplen * st.snrm) <= q.qptol) return end_with(4);
  return ask(q, 4, Awaiting::step_gradient);
}

// ---- after request 4 ------------------------------------------------------------------------
namespace {

// The curvature test of the pair of a step (QP Small Step STATIONARY):
// while the reduced gradient of the free directions is above the caller's
// stationarity target, a step whose curvature is below the test still
// carries what the next direction needs (a reduced Hessian far steeper
// than the gradients are large makes every first step along a new
// direction small), so only a curvature at the rounding of the gradients,
// 1000 eps ||s||_1 ||g||_inf, ends the QP there; else `quiet` as it is.
double quiet_short_of_target(const Qp& q, double target, double quiet) {
  const Vec<const double> g(q.a.YACT), s(q.pz);
  double gmax = 0.0, s1 = 0.0;
  for (int64_t i = q.nact() + 1; i <= q.nqp; ++i) {
    gmax = std::max(gmax, std::fabs(g(i)));
    s1 += std::fabs(s(i));
  }
  if (!(gmax > target)) return quiet;
  return std::min(quiet, 1e3 * std::numeric_limits<double>::epsilon() * s1 * gmax);
}

}  // namespace

Stage after_step(Qp& q) {
  QpState& st = state();
  st.change = 3;
  if (!multiplier_solve(q)) return Stage::exit;
  if (st.ndep > 0) dependent_equations(q, 0.1 / (QORHSL.PIVZER + 1e-12), 1);
  if (OPTQPC.LPRINT == 3) qp_report(q, 2);
  // The first phase's objective is the slack's weight: its test stays at 1e-10.
  double quiet = q.phase2() ? eps10() * st.objective_scale : eps10();
  if (q.phase2() && OPTQPC.IQDROP == 2 && st.stationarity_target > 0.0)
    quiet = quiet_short_of_target(q, st.stationarity_target, quiet);
  const HzEvent ev = hz_pair(q.hz, st.hz, q.nact(), q.a.YACT, q.qpt1, q.qpt2, q.pz, quiet,
                             OPTQPC.LPRINT, st.nnoadd, QPCNTS.MONIT);
  // A step too small to go on in the free directions (QP Small Step DROP
  // and STATIONARY): a bound whose multiplier has the wrong sign is freed
  // first, as at a minimum of the subspace, and the QP ends only when none
  // is left.
  if (ev == HzEvent::end_quiet && q.phase2() && OPTQPC.IQDROP >= 1) {
    drop_candidate(q);
    if (st.idrop != 0 && st.ymin < -q.qptol) {
      QPCNTS.QPITER += 1;
      return Stage::drop;
    }
    st.idrop = 0;
  }
  switch (ev) {
    case HzEvent::end_quiet:
    case HzEvent::end_overflow:
      return end_with(6);
    case HzEvent::too_many:
      if (q.phase2()) return end_with(8);
      no_feasible_point_box();
      return fail_with(q, kTooManyResets);
    case HzEvent::reset_counted:
      if (OPTQPC.LPRINT >= 1) qp_report(q, 9);
      return Stage::count;
    default:
      return Stage::count;
  }
}

// ---- add ------------------------------------------------------------------------------------
Stage add_bound(Qp& q) {
  QpState& st = state();
  // A step of 0 back onto the bound dropped in this iteration: the
  // direction was made to leave that bound (its component PZ > 0), which it
  // does in exact arithmetic; a direction that does not comes from factors
  // that lost their accuracy, and taken as it is the QP would drop and add
  // the same bound at every iteration until its limit.
  const bool readded = st.dropped != 0 && st.iadd == st.dropped && st.beta == 0.0;
  const Vec<double> d = q.d(), sdir = q.sdir();
  for (int64_t i = 1; i <= q.nqp; ++i) d(i) += st.beta * sdir(i);
  st.taken += st.beta;
  st.jpos = q.nact() + 1;
  st.nnoadd = 0;
  q.flag(st.iadd) = '*';
  int64_t found = 0;
  QOR_CHKSET(&q.nqp, &q.m, &q.nlq, &q.nuq, q.a.ILB, q.a.IUB, &st.iadd, &st.jpos, q.a.IACT, q.a.ICOL,
             &found);
  const bool relabelled = found == 1;
  if (relabelled) {
    q.nact() += 1;
    QPCNTS.NPERM += 1;
    st.change = 2;
    if (st.jpos != q.nact()) {
      const Vec<int64_t> iact = q.iact(), icol = q.icol();
      iact(st.jpos) = iact(q.nact());
      iact(q.nact()) = st.iadd;
      std::swap(icol(st.jpos), icol(q.nact()));
    }
  } else {
    const Added r = add_by_update(q);
    if (r == Added::failed) return Stage::exit;
    // The bound stays out of the working set (its "*" keeps the ratio test
    // from choosing it again); the rest of the step is tested anew.
    if (r == Added::singular) return Stage::ratio;
    st.change = 1;
  }
  CHKPSI(&q.mnfix, &q.kpsi, q.a.NACT, q.a.IACT, &st.ipsi);
  if (readded) {
    // Factors with updates are computed afresh for the next iteration; at a
    // vertex of fresh factors the next iteration would be this one again.
    if (st.updated_factors) {
      if (!recompute_factors(q)) return Stage::exit;
    } else if (q.nact() == q.nqp) {
      return q.phase2() ? end_with(7) : first_phase_failure(q);
    }
  }
  if (QPCNTS.QPITER == kTightIteration && st.ipsi == 0 && q.nact() > q.mnfix)
    tight_bound_information(q);
  if (OPTQPC.LPRINT == 3) add_block(q, relabelled);
  if (q.nact() == q.nqp) {
    hz_empty(st.hz, QPCNTS.MONIT);
  } else {
    const HzEvent ev = hz_add(q.hz, st.hz, q.nact(), st.jpos, relabelled, q.rownew, q.qpt1, q.qpt2,
                              OPTQPC.LPRINT, QPCNTS.MONIT);
    if (ev == HzEvent::too_many) {
      if (q.phase2()) return end_with(8);
      no_feasible_point_box();
      return fail_with(q, kTooManyResets);
    }
    if (ev == HzEvent::reset_counted && OPTQPC.LPRINT >= 1) qp_report(q, 9);
  }
  return q.phase2() ? ask(q, 3, Awaiting::gradient) : Stage::multipliers;
}

// ---- drop -----------------------------------------------------------------------------------
Stage drop_bound(Qp& q) {
  QpState& st = state();
  if (OPTQPC.LPRINT == 3) drop_block(q);
  q.flag(st.idrop) = ' ';
  st.dropped = st.idrop;
  QPCNTS.NDROP += 1;
  const int64_t last = q.nact();
  const Vec<double> yact = q.yact(), pz = q.vpz();
  const Vec<int64_t> iact = q.iact(), icol = q.icol();
  std::swap(yact(st.jpos), yact(last));
  pz(last) = -st.ymin;
  st.znrm = std::fmax(st.znrm, std::fabs(st.ymin));
  std::swap(icol(st.jpos), icol(last));
  std::swap(iact(st.jpos), iact(last));
  q.nact() = last - 1;
  // The exchange may have moved the slack bound (never dropped itself).
  CHKPSI(&q.mnfix, &q.kpsi, q.a.NACT, q.a.IACT, &st.ipsi);
  hz_drop(q.hz, st.hz, q.nact());
  return Stage::drop_search;
}

// ---- relabelling of a singular basis, at the exit -------------------------------------------
void relabel_singular_basis(Qp& q) {
  QpState& st = state();
  const Vec<int64_t> iact = q.iact();
  for (int64_t i = 0; i < dependencies(); ++i) {
    const int64_t k = st.depind[i], v = st.depvar[i];
    if (k < 1 || k > q.nqp || v < 1 || v > q.nqp) continue;
    for (int64_t j = q.mnfix + 1; j <= q.nqp; ++j)
      if (iact(j) > q.m && entry_index(q, iact(j)) == k) iact(j) = q.m + v;
    if (OPTQPC.LPRINT > 1) {
      Lines out;
      out.line().x(4).a("Switching ").a(CText(variable_text(q, k))).a(" Optim --> Calc");
      out.line().x(4).a("with      ").a(CText(variable_text(q, v))).a(" Calc  --> Optim");
      out.send("OUT");
    }
  }
  for (int64_t j = 1; j < q.nqp; ++j) {
    if (iact(j) != q.kpsi || iact(q.nqp) == q.kpsi) continue;
    iact(j) = iact(q.nqp);
    iact(q.nqp) = q.kpsi;
    break;
  }
  // The next QP analyses the relabelled list afresh.
  st.updated_factors = true;
  st.relabel_deferred = false;
}

}  // namespace qor::qp
