// QORQPS: the QP subproblem of one SQP iteration, solved by an active-set
// method in the reduced space of a square sparse basis and driven by its
// caller through reverse communication (qor/qp.h).
//
// This file holds the entry: what every call does first (the tolerances,
// the sizes, the sections of the two work areas and their checks), the
// dispatch on IREVCM to the stage the last return waits on, the start of a
// QP (factorisation, start check, initial working set, first gradient
// request), the exit sequence with its reports and the failure boxes.  The
// stages of an iteration are in qp_iteration.cpp, the basis in
// qp_basis.cpp.
//
// A 2, 3 or 4 resumes only the request the QP in progress waits for; any
// other code, and any code while no QP is in progress, starts a new QP.
// Out of memory ends the QP as a factorisation failure (INFO -126, which the
// SQP step treats as a QP failure) with the guard's line on unit 20.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/data_blocks.h"
#include "linalg/basis_shared.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/basis.h"
#include "qor/console.h"
#include "qor/qp.h"
#include "qor/qp_working_set.h"
#include "qor/sparse.h"
#include "qor/symbols.h"
#include "qor/vectors.h"
#include "qp/qp_core.h"
#include "qp/qp_sizes.h"
#include "runtime/message.h"

namespace qor::qp {

// ---- the iteration limit --------------------------------------------------------------------
namespace {

constexpr double kSingleTenth = 0.10000000149011612;  // 0.1 in single precision

// round(v), halves away from zero, for a limit: NaN and values below 0 give
// 0, and the result stays within [0, INT64_MAX/2] so that a limit plus a
// margin never overflows.
int64_t round_limit(double v) {
  constexpr double kCap = static_cast<double>(std::numeric_limits<int64_t>::max() / 2);
  if (std::isnan(v) || v <= 0.0) return 0;
  if (v >= kCap) return static_cast<int64_t>(kCap);
  return static_cast<int64_t>(std::round(v));
}

}  // namespace

int64_t iteration_limit(double qpitpa, int64_t ndof, int64_t iter) {
  const double p = std::isnan(qpitpa) ? 10.0 : qpitpa;
  const double n = static_cast<double>(ndof);
  if (iter < 0 || !(p < 10.0)) return round_limit(p * n);
  if (p <= 0.0) return round_limit(std::fabs(p) * n) + 1;
  const double it = static_cast<double>(std::min<int64_t>(iter, 10));
  return round_limit(((1.0 - kSingleTenth * p) * it + p) * n) + 1;
}

// ---- lines and boxes ------------------------------------------------------------------------
Text Lines::next() {
  Text t = msg::buffer_line(++n_);
  t.blank();
  return t;
}
void Lines::put(int64_t indent, CText s) { next().from(indent + 1) = s; }
fmt::Line Lines::line() { return fmt::Line(next()); }
void Lines::send(CText channels) {
  msg::send(channels);
  n_ = 0;
}

char& Qp::flag(int64_t c) const {
  static char scratch = ' ';
  const int64_t e = c - m;
  if (e < 1 || e > nlq + nuq) {
    scratch = ' ';
    return scratch;
  }
  return a.BNDFLG[e - 1];
}

void qp_report(Qp& q, int64_t mode) {
  char dsc[40];
  QPOUT(&q.nqp, &q.m, &q.mnfix, &q.nlq, &q.nuq, q.a.ILB, q.a.IUB, q.a.NACT, q.a.D, q.a.IACT,
        q.a.ICOL, q.a.YACT, q.a.SDIR, q.a.GRAD, q.pz, q.a.XDESC, q.a.EDESC, dsc, q.a.ITER, q.a.INFO,
        &mode, q.a.IVUSR, q.a.IEUSR, q.a.PRBTYP, q.a.SPCTYP, q.a.XDESC_len, q.a.EDESC_len,
        sizeof dsc, q.a.PRBTYP_len, q.a.SPCTYP_len);
}

void no_feasible_point_box() {
  msg::Box box = basis::error_box("QORQPS", "  because NO FEASIBLE POINT was found.");
  box.blank();
  box.text("  Action : Check for consistency in the bounds for ");
  box.text("           the problem.");
  box.send("OUT");
}

constexpr int64_t kOutOfMemory = -126;

namespace {

constexpr int64_t kShortIdh = -6;
constexpr int64_t kShortAreas = -7;
constexpr int64_t kInconsistent = -26;

void supplier_action(msg::Box& box) {
  box.text("  Action : Please contact Velmora to report");
  box.text("           the error.");
}

void short_idh_message(int64_t idh, int64_t need) {
  Lines out;
  out.blank();
  out.line().x(5).a("IDH = ").i(idh, 6).a(" is not large enough.");
  out.line().x(5).a("It must be at least ").i(need, 6);
  out.put(5, "Please contact Velmora to report the error.");
  out.send("STD,OUT");
}

void short_areas_box(int64_t lw, int64_t lwneed, int64_t liw, int64_t liwneed) {
  msg::Box box = basis::error_box("QORQPS", "  because of INSUFFICIENT WORK SPACE.");
  box.blank();
  fmt::Line(box.line()).a("         LW  = ").i(lw, 9).a(" must be at least ").i(lwneed, 9);
  fmt::Line(box.line()).a("         LIW = ").i(liw, 9).a(" must be at least ").i(liwneed, 9);
  box.blank();
  supplier_action(box);
  box.send("STD,OUT");
}

// The two warnings of a re-solve (QP mode 4): 53-character frames, no blank
// lines inside.
void resolve_warnings(double relaxed) {
  const std::string top = msg::frame_line(CText(msg::kWarning), 53, '+', 22);
  const std::string bottom = msg::frame_line(CText(""), 53);
  Lines out;
  out.blank();
  out.put(15, CText(top));
  out.put(15, "  The [QOR] solver is resolving the QP subproblem, ");
  out.put(15, "  after the previous attempt failed to produce a ");
  out.put(15, "  feasible solution. ");
  out.put(15, CText(bottom));
  out.send("OUT");
  out.blank();
  out.put(15, CText(top));
  out.put(15, "  The active bounds from the last QP subproblem   ");
  out.put(15, "  will be IGNORED and the QP Slack variable upper ");
  out.line().x(15).a("  bound is relaxed at ").d(relaxed, 12, 5, 1);
  out.put(15, CText(bottom));
  out.send("OUT");
}

// ---- every call -----------------------------------------------------------------------------

// Sizes, sections and the checks of IDH and of the area lengths.  false: the
// QP ends (INFO -6 or -7) before any work.
bool set_up(Qp& q) {
  const QpArgs& a = q.a;
  QpState& st = state();
  st.phase1_limit = false;
  q.nqp = *a.NQP, q.m = *a.M, q.nlq = *a.NLQ, q.nuq = *a.NUQ, q.nu2 = *a.NU2, q.idh = *a.IDH;
  q.qpmode = *a.QPMODE;
  q.iter = *a.ITER;
  q.qptol = OPTQPC.SYSTOL;
  LSOLVD.SMLPIV = QORCON.EPS10;
  const CText out = lit("OUT");
  LSOLVD.LP = QOR_INT(out.data(), out.len());
  const bool own = USESPEXE() == 1;
  q.la = OPTP13.LA;
  q.ia = OPTP13.IA;
  q.mnfix = q.m + QORFIX.NFIX;
  q.ndof = q.nqp - q.mnfix;
  q.kpsi = q.m + q.nlq + q.nuq;
  st.itmax = iteration_limit(OPTQPC.QPITPA, q.ndof, -1);

  if (q.idh < q.nqp - q.m) {
    short_idh_message(q.idh, q.nqp - q.m);
    q.info() = kShortIdh;
    return false;
  }
  const QpLengths len = qp_work_lengths(q.nqp, q.nu2, q.idh, q.la, q.ia, own);
  const bool sizes = q.nqp >= 1 && q.m >= 0 && q.m < q.nqp && q.nlq >= 1 && q.nuq >= 1 &&
                     q.mnfix >= q.m && q.mnfix <= q.nqp && len.ok;
  if (!sizes || *a.LWQP < len.lw || *a.LIWQP < len.liw) {
    short_areas_box(*a.LWQP, len.lw, *a.LIWQP, len.liw);
    q.info() = kShortAreas;
    return false;
  }
  q.lkeep = len.lkeep;
  double* w = a.WQP;
  auto take = [&w](int64_t n) {
    double* p = w;
    w += n;
    return p;
  };
  q.w48 = take(own ? 0 : 4 * q.nqp);
  q.a48 = take(q.la);
  q.wupd = take(q.nqp);
  q.aupd = take(q.ia);
  q.rownew = take(q.nqp);
  q.qprhs = take(q.nqp);
  q.qpt1 = take(q.nqp);
  q.pz = take(q.nqp);
  q.qpt2 = take(q.nqp);
  q.hz.nqp = q.nqp;
  q.hz.idh = q.idh;
  q.hz.nu2 = q.nu2;
  q.hz.diag = take(q.idh);
  q.hz.r1 = take(q.nu2);
  q.hz.r2 = take(q.nu2);
  q.hz.r3 = take(q.nu2);
  q.hz.v = take(q.nu2 * q.idh);
  q.hz.s = take(q.nu2 * q.idh);
  q.hz.hy = take(q.nu2 * q.idh);
  int64_t* iw = a.IWQP;
  auto itake = [&iw](int64_t n) {
    int64_t* p = iw;
    iw += n;
    return p;
  };
  q.jcn48 = itake(q.la);
  q.irn48 = itake(q.la);
  q.keep48 = itake(q.lkeep);
  q.iw48 = itake(own ? q.nqp : 9 * q.nqp);
  q.indupd = itake(2 * q.ia);
  q.ipupd = itake(2 * q.nqp);
  q.iwupd = itake(4 * q.nqp);
  q.icord = itake(q.nqp);
  q.iactsv = itake(q.nqp);
  q.hz.typ = itake(q.nu2);
  q.areas = true;
  return true;
}

// ---- the start of a QP ----------------------------------------------------------------------
bool trust_region_acts(int64_t iter) {
  const int64_t tot = QORHSL.NTRFIX + QORHSL.NTRRMP;
  return QORHSL.ITRMOD >= 1 && tot >= 1 && iter >= 1 && iter <= tot && QORHSL.TRSIZE > 0.0 &&
         QORHSL.TRSIZE < 1.0;
}

Stage start(Qp& q) {
  QpState& st = state();
  st.nrefac = 0;
  if (q.iter == 0 || !st.controls_set || !st.have_factors) {
    st.refac = true;
    st.jobf = OPTQPC.LUSPED == 2 ? 2 : 1;
    st.jobc = 1;
    QOR_SETLUP(st.icntl, st.cntl);
    st.controls_set = true;
  } else {
    // Update factors that are not the identity (a re-solve after updates)
    // would be skipped by the next multiplier solve: analyse afresh.
    st.refac = QPCNTS.NRIG >= 1 || QORPRT.LUSTRA == 2 || st.updated_factors;
  }
  return Stage::restart;
}

// The work of a first phase for its iteration limit: the bound entries
// the ratio test may meet, finite and not held ("I" and "H" are passed
// over), the slack's own excluded.  Each step of a first phase ends on one
// of them, so a first phase that has to move many bounds needs as many
// iterations, whatever its degrees of freedom.
int64_t first_phase_work(const Qp& q) {
  const Vec<const int64_t> ilb(q.a.ILB), iub(q.a.IUB);
  int64_t work = 0;
  for (int64_t e = 1; e <= q.nlq + q.nuq; ++e) {
    const int64_t var = e <= q.nlq ? ilb(e) : iub(e - q.nlq);
    const char f = q.a.BNDFLG[e - 1];
    if (var != q.nqp && f != 'I' && f != 'H') ++work;
  }
  return work;
}

// Marks the active bounds of the caller's working set, or starts from the
// equations and fixed variables while the trust region acts.
void initial_working_set(Qp& q) {
  if (trust_region_acts(q.iter)) {
    q.nact() = q.mnfix;
    return;
  }
  const Vec<int64_t> iact = q.iact();
  for (int64_t i = q.m + 1; i <= q.nact(); ++i)
    if (iact(i) > q.m) q.flag(iact(i)) = '*';
}

Stage restart(Qp& q) {
  QpState& st = state();
  QPCNTS.NRIG = QPCNTS.NPERM = QPCNTS.NDROP = QPCNTS.MONIT = QPCNTS.QPITER = 0;
  st.ipsi = 0;
  st.nnoadd = 0;
  st.relabel_deferred = false;
  q.info() = 1;
  q.nact() = std::clamp<int64_t>(q.nact(), q.mnfix, q.nqp);
  const bool resolve = q.qpmode == 4 && st.have_factors;
  if (!resolve) {
    QORLUW.LUMAX = 0;
    st.nluupd = 0;
    OPTQPC.MATRIX1 = std::max<int64_t>(OPTQPC.MATRIX1, 2);
    if (st.refac && !reset_update_factors(q)) return Stage::exit;
    double t0 = 0.0;
    QOR_CLOCK(&t0);
    const Factorised f = factorise_start(q);
    if (f == Factorised::restart) return Stage::restart;
    if (f == Factorised::failed) {
      st.have_factors = false;  // the next QP analyses afresh
      return Stage::exit;
    }
    st.have_factors = true;
    double t1 = 0.0;
    QOR_CLOCK(&t1);
    *q.a.TLU = t1 - t0;
    VCZERO(&q.nqp, q.a.D);
    int64_t chk = 0;
    char dsc[40];
    const double bndinf = 1e15, bndtol = 1e-6;
    QOR_CONCHK(&q.nqp, &q.m, &q.nlq, &q.nuq, q.a.D, q.a.XMIN, q.a.XMAX, q.a.ILB, q.a.IUB,
               q.a.BNDFLG, q.a.JCOL, q.a.JROW, q.a.JAC, q.a.XDESC, q.a.EDESC, dsc, &bndinf, &bndtol,
               q.a.IVUSR, q.a.IEUSR, q.a.X, q.a.XSCALE, &chk, q.a.BNDFLG_len, q.a.XDESC_len,
               q.a.EDESC_len, sizeof dsc);
    if (chk != 0) {
      q.info() = kInconsistent;
      return Stage::exit;
    }
    if (OPTQPC.LPRINT > 0) qp_report(q, 1);
    initial_working_set(q);
  }
  st.phase1_work = first_phase_work(q);
  int64_t counted_at_exit = 0;
  hz_start(q.hz, st.hz, q.nact(), resolve, q.mnfix, st.end_nact, counted_at_exit);
  if (resolve) resolve_warnings(Vec<const double>(q.a.XMAX)(q.nuq));
  *q.a.IREVCM = 3;
  st.awaiting = Awaiting::gradient;
  return Stage::done;
}

// ---- the exit sequence ----------------------------------------------------------------------

void exit_sequence(Qp& q) {
  QpState& st = state();
  *q.a.IREVCM = 1;
  st.awaiting = Awaiting::none;
  QPCNTS.QPOBJ = *q.a.QPVAL;
  QPCNTS.NADD = QPCNTS.NPERM + QPCNTS.NRIG;
  if (q.areas) {
    QPCNTS.MONIT += st.hz.npair;
    if (st.relabel_deferred) relabel_singular_basis(q);
  }
  const int64_t lp = OPTQPC.LPRINT;
  // The tables of modes 2 and 3 read the reduced direction in the real
  // area: not when the areas were refused.
  if (lp >= 2 && q.areas) {
    qp_report(q, 2);
    qp_report(q, 3);
  }
  if (lp > 0) {
    const int64_t level = 1;
    QPSTAT(&q.mnfix, q.a.NACT, q.a.INFO, &level);
    qp_report(q, 6);
  }
  if (q.info() >= 0 && OPTACT.ISVSET == 1 && q.areas) qp_report(q, 7);
  st.end_nact = q.nact();
}

Stage run(Qp& q, Stage s) {
  switch (s) {
    case Stage::start:
      return start(q);
    case Stage::restart:
      return restart(q);
    case Stage::multipliers:
      return multipliers(q);
    case Stage::count:
      return count_iteration(q);
    case Stage::direction:
      return reduced_direction(q);
    case Stage::drop_search:
      return drop_search(q);
    case Stage::search:
      return search_direction(q);
    case Stage::to_minimum:
      return to_minimum(q);
    case Stage::ratio:
      return ratio_test(q);
    case Stage::step:
      return unconstrained_step(q);
    case Stage::after_step:
      return after_step(q);
    case Stage::add:
      return add_bound(q);
    case Stage::drop:
      return drop_bound(q);
    case Stage::exit:
      exit_sequence(q);
      return Stage::done;
    case Stage::done:
      break;
  }
  return Stage::done;
}

// Where a call enters: the request the QP in progress waits for, else a
// new QP.
Stage entry(int64_t irevcm) {
  const Awaiting w = state().awaiting;
  if (irevcm == 2 && w == Awaiting::product) return Stage::to_minimum;
  if (irevcm == 3 && w == Awaiting::gradient) return Stage::multipliers;
  if (irevcm == 4 && w == Awaiting::step_gradient) return Stage::after_step;
  return Stage::start;
}

void solve(const QpArgs& args) {
  Qp q;
  q.a = args;
  if (!set_up(q)) {
    exit_sequence(q);
    return;
  }
  const Stage first = entry(*args.IREVCM);
  // A 2, 3 or 4 that does not answer the awaited request starts a new QP.
  state().awaiting = Awaiting::none;
  for (Stage s = first; s != Stage::done;) s = run(q, s);
}

}  // namespace
}  // namespace qor::qp

extern "C" QOR_API void QORQPS(
    const int64_t* NQP, const int64_t* M, const int64_t* NLQ, const int64_t* NUQ, const double* JAC,
    const int64_t* JCOL, const int64_t* JROW, const int64_t* /*LJAC*/, const int64_t* /*LICN*/,
    double* GRAD,         // (NQP) in/out: entries up to 1e-10 in magnitude set to 0
    const double* QPVAL,  // in: QP objective at D
    const int64_t* NU2,   // in: room for reduced-Hessian corrections
    const int64_t* IDH,   // in: rows of a reduced-Hessian vector, >= NQP-M
    double* D,            // (NQP) out: the step and, last, the slack
    const double* /*ALPHA*/, const double* XMIN, const double* XMAX, const int64_t* ILB,
    const int64_t* IUB,
    double* SDIR,                                 // (NQP) out: full-space direction
    double* YACT,                                 // (NQP) out: multipliers and reduced gradient
    int64_t* NACT, int64_t* IACT, int64_t* ICOL,  // in/out: the working set
    char* BNDFLG, const char* XDESC, const char* EDESC,
    int64_t* IREVCM,  // in/out: request code
    const int64_t* ITER, const int64_t* LWQP, double* WQP, const int64_t* LIWQP, int64_t* IWQP,
    const int64_t* QPMODE,
    double* TLU,    // out: seconds of the start's factorisation
    int64_t* INFO,  // out: 1 success, negative failure
    const int64_t* /*UNUSED37*/, const int64_t* /*UNUSED38*/, const char* PRBTYP,
    const char* SPCTYP, const int64_t* IVUSR, const int64_t* IEUSR, const double* X,
    const double* XSCALE, const char* /*FIXFLG*/, const double* RSCALE, int64_t BNDFLG_len,
    int64_t XDESC_len, int64_t EDESC_len, int64_t PRBTYP_len, int64_t SPCTYP_len,
    int64_t /*FIXFLG_len*/) noexcept {
  const qor::qp::QpArgs args{
      NQP,   M,     NLQ,    NUQ,    JAC,        JCOL,      JROW,      GRAD,       QPVAL,
      NU2,   IDH,   D,      XMIN,   XMAX,       ILB,       IUB,       SDIR,       YACT,
      NACT,  IACT,  ICOL,   BNDFLG, XDESC,      EDESC,     IREVCM,    ITER,       LWQP,
      WQP,   LIWQP, IWQP,   QPMODE, TLU,        INFO,      PRBTYP,    SPCTYP,     IVUSR,
      IEUSR, X,     XSCALE, RSCALE, BNDFLG_len, XDESC_len, EDESC_len, PRBTYP_len, SPCTYP_len};
  qor::guard(
      "QORQPS", [&] { qor::qp::solve(args); },
      [&] {
        *INFO = qor::qp::kOutOfMemory;
        *IREVCM = 1;
        qor::qp::state().awaiting = qor::qp::Awaiting::none;
        qor::msg::clear();
      });
}
