// The iterations of QORSQP, from the first QP step to the end of a solve.
//
// One iteration: the QP step (QPSTEP); the convergence test on it, which a
// singular basis, forced creep or an acting trust region may cancel; the
// progress report; the step routine (the line search QORLSS, or the step
// control QORSTP with Line Search Algorithm 0), which asks for trial points
// (-25); the gradient of the Lagrangian with the current derivatives and the
// new multipliers, new derivatives every NJAC-th iteration (-20) and the
// gradient again with them; the quasi-Newton pair, or, with a full store,
// the store emptied and a new start diagonal (-30); then the iteration
// limit, the user communications file, the advanced convergence test and,
// under the executive, the operator interrupt.  The end of a solve hands X
// back in host units with the final report, the shadow prices and the
// Jacobian data file.
//
// A call resumes at the step its request left (the driver's step code):
// 3 at the start of an iteration, 5 at the step routine, 4 inside the new
// derivatives, 6 at the iteration's end.  IFLAG is set to 3 at the start of
// every iteration, so a step routine sees 5 only when a trial point of its
// own comes back.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/blocks.h"
#include "qor/convergence.h"
#include "qor/files.h"
#include "qor/hostutil.h"
#include "qor/line_search.h"
#include "qor/online.h"
#include "qor/qp_step.h"
#include "qor/quasi_newton.h"
#include "qor/reports.h"
#include "qor/sqp.h"
#include "qor/step_control.h"
#include "qor/symbols.h"
#include "qor/vectors.h"
#include "qp/objective_scale.h"
#include "runtime/message.h"
#include "sqp/advcnv.h"
#include "sqp/kkt_measures.h"
#include "sqp/pair_store.h"
#include "sqp/sqp_driver.h"
#include "sqp/sqp_state.h"

namespace qor::sqp {

namespace {

namespace fmt = qor::fmt;
namespace msg = qor::msg;
using Step = Driver::Step;

// Where the iteration goes on: at a stage of the current call, or the call
// returns (a request is out, or the solve is over).
enum class Stage { start, accept, gradients, pair, close, returned };

// Smallest curvature and step length the pair store takes.
constexpr double kEps20 = 1e-20;

// A step of at most kStillStep relative to its variable (scaled) does not
// move the point; so many such steps in a row end the solve.
constexpr double kStillStep = 1e-13;
constexpr int64_t kStillIterations = 3;

Driver& driver() { return state().driver; }

int64_t unit_of(CText channel) { return QOR_INT(channel.data(), channel.len()); }

// The blocks of W the iteration works on.
struct Blocks {
  double *xscale, *xbest, *glold, *glnew, *ydif, *bd, *grad, *xold, *hdiag, *d;
  double *reswk, *resold, *resbst, *dres, *penwt, *rhoy, *rhob, *ymat, *bsmat;
  int64_t *iactp, *iact, *icol, *iwqp;
};

Blocks blocks(const SqpCall& c) {
  const WorkPartition& p = driver().part;
  const Vec<double> w(c.W);
  const Vec<int64_t> iw(c.IW);
  return {w.ptr(p.lxscal),  w.ptr(p.lxbest), w.ptr(p.lglold),  w.ptr(p.lglnew),
          w.ptr(p.lydif),   w.ptr(p.lbd),    w.ptr(p.lgrad),   w.ptr(p.lxold),
          w.ptr(p.lhdiag),  w.ptr(p.ld),     w.ptr(p.lreswk),  w.ptr(p.lresold),
          w.ptr(p.lresbst), w.ptr(p.ldres),  w.ptr(p.lpenwt),  w.ptr(p.lrhoy),
          w.ptr(p.lrhob),   w.ptr(p.lymat),  w.ptr(p.lbsmat),  iw.ptr(p.liactp),
          iw.ptr(p.liact),  iw.ptr(p.licol), iw.ptr(p.lqpiw)};
}

void to_host_units(const SqpCall& c, double* xscale) {
  const int64_t multiply = 3;
  SCALE(c.N, c.X, xscale, &multiply);
}

void to_scaled_space(const SqpCall& c, double* xscale) {
  const int64_t divide = 2;
  SCALE(c.N, c.X, xscale, &divide);
}

// ---- messages ---------------------------------------------------------------------
// The box of a solve that ends without success, from column 16.
void end_box(std::initializer_list<CText> lines, CText channels) {
  msg::Box b = driver_error_box();
  for (CText s : lines) b.text(s);
  b.send(channels);
}

void qp_failure_box() {
  end_box({"  Error return from [QOR] solver subroutine QORSQP",
           "  because of an error return from the QP subproblem.",
           "  Please refer to error codes or messages above"},
          "OUT");
}

void singular_box() {
  end_box({"  Error return from [QOR] due to a singular Jacobian ",
           "  in the last iteration.  Check largest residuals. ",
           "  If small, the solution may still be correct. "},
          "STD,OUT");
}

// The measures of the last convergence test against their tolerances, as
// lines of a box: why the point is not a solution.
void measure_lines(msg::Box& b) {
  b.blank();
  b.text("  Measure              Value       Tolerance");
  const struct {
    const char* label;  // 19 characters
    double value, tol;
  } rows[] = {
      {"  Objective        ", driver().objm, OPTCNV.ACCOBJ},
      {"  Residual         ", QORCTR.RESM, OPTCNV.ACCRES},
      {"  Feasibility      ", QORCTR.FEASM, OPTCNV.ACCRES},
      {"  Stationarity     ", QORCTR.STATM, stationarity_tolerance(OPTCNV.ACCOBJ)},
  };
  for (const auto& r : rows)
    fmt::Line(b.line()).a(r.label).d(r.value, 12, 4, 1).d(r.tol, 12, 4, 1);
}

void iteration_limit_box(int64_t maxit) {
  msg::Box b = driver_error_box();
  b.text("  Error return from [QOR] solver due to the maximum  ");
  fmt::Line(b.line()).a("  number of iterations (").i(maxit, 5).a(") being reached.       ");
  measure_lines(b);
  b.send("STD,OUT");
}

void stalled_box(int64_t iterations) {
  msg::Box b = driver_error_box();
  b.text("  Error return from [QOR] solver: the steps of the  ");
  fmt::Line(b.line()).a("  last").i(iterations, 3).a(" iterations did not move the point,");
  b.text("  which is not a solution.");
  measure_lines(b);
  b.send("STD,OUT");
}

void abort_box() {
  end_box({"  Error return due to an ABORT message from the     ",
           "  user communications file QOR.MSG.                 "},
          "STD,OUT");
}

void put_line(int64_t i, CText s) {
  const Text l = msg::buffer_line(i);
  l.blank();
  l = s;
}

// A notice of a cancelled convergence, to "OUT": the reason and the action,
// the text from column 2, between empty lines.
void cancel_notice(CText reason, CText action) {
  put_line(1, "");
  put_line(2, reason);
  put_line(3, action);
  put_line(4, "");
  msg::send("OUT");
}

void progress_line() {
  put_line(1, "+[QOR] Computations..."
              "                                                   ");
  msg::send("STD");
}

// ---- the end of a solve -----------------------------------------------------------
void final_report(const SqpCall& c, const Blocks& b, Driver& d);

void end_of_solve(const SqpCall& c) {
  Driver& d = driver();
  const Blocks b = blocks(c);
  QORHST.STAT = *c.INFO;
  to_host_units(c, b.xscale);
  final_report(c, b, d);
  SHDPRC(c.M, c.NLB, c.NUB, c.ILB, c.IUB, c.ALAM, b.xscale, &QORCTR.NACTP, b.iactp);
  if (QORCAS.JACSAV == 1) {
    d.jmode = 0;
    if (QOR_QOROB1.IOBSNS == 0) {
      const Vec<double> g(c.GOBJ);
      const Vec<const int64_t> iobj(c.IOBJ);
      for (int64_t i = 1; i <= *c.NOBJ; ++i) g(iobj(i)) = -g(iobj(i));
    }
    const int64_t lpath = QORNAM.LPRBNM - 1 > 0 ? QORNAM.LPRBNM - 1 : 0;
    int64_t neq = *c.M, ng = *c.NOBJ, nv = *c.N;
    const int64_t nmax = *c.N > *c.M ? *c.N : *c.M;
    const int64_t nzmax = 0;
    QOR_JDFFIL(" ", QORNAM.PRBNAM, &neq, c.JAC, c.JCOL, c.JROW, b.xscale, &ng, c.GOBJ,
               const_cast<int64_t*>(c.IOBJ), &nv, c.X, c.IVUSR, const_cast<char*>(c.PRBTYP),
               const_cast<char*>(c.SPCTYP), c.XDESC, const_cast<char*>(c.XNAME), &d.njread,
               &nmax, &nzmax, &d.jmode, c.INFO, 1, lpath, c.PRBTYP_len, c.SPCTYP_len,
               c.XDESC_len, c.XNAME_len);
    // The writer leaves the Jacobian in host units: a warm start scales it again.
    d.jac_unscaled = true;
  }
  d.step = Step::none;
}

// QORRPT with the driver's words; X in host units.
void report(const SqpCall& c, const Blocks& b, Driver& d) {
  int64_t ncon = d.part.ncon;
  QORRPT(c.N, c.M, &ncon, c.NCONN, c.NLB, c.NUB, c.ILB, c.IUB, c.X, c.FOBJ, c.RESID, c.ICONN,
         c.ALAM, &QORCTR.NACTP, b.iactp, &d.objm, &QORCTR.RESM, &d.itbest, &QORSQW.ITER,
         &d.nxtrpt, &QORCTR.NFEVAL, &QORCTR.NJEVAL, c.INFO, &QORPM3.IPRINT, c.BL, c.BU,
         &QORPM3.MAXIT, &OPTCNV.ACCRES, &OPTCNV.ACCOBJ, &QORPM3.EPS, c.BNDTYP, b.xscale,
         c.XDESC, c.EDESC, &d.tlu, &d.tqp, &d.merit, &d.objusr, &d.merbas, &d.merlst, c.PRBTYP,
         c.SPCTYP, c.XLB, c.XUB, c.STEPB, c.XBASE, c.XLAST, c.IVUSR, c.IEUSR, c.MODACT,
         c.UOMFAC, c.IUOM, c.IUOMT, c.BNDTYP_len, c.XDESC_len, c.EDESC_len, c.PRBTYP_len,
         c.SPCTYP_len, c.MODACT_len);
}

void final_report(const SqpCall& c, const Blocks& b, Driver& d) { report(c, b, d); }

// ---- steps of an iteration ----------------------------------------------------------
// Steps 1 to 3: the new-derivative schedule and the QP step.
bool qp_step(const SqpCall& c, const Blocks& b, Driver& d) {
  if (d.exe != 1) progress_line();
  *c.IFLAG = 3;
  d.glnew_fresh = false;
  const int64_t iter1 = QORSQW.ITER + 1;
  if (iter1 % d.nextj == 0) {
    d.newjac = 1;
    d.nextj += d.njac;
  }
  int64_t np1 = d.part.np1;
  QPSTEP(c.N, &np1, &QORPM3.NU2, c.M, c.X, b.d, &OPTCNV.RADIUS, c.BL, c.BU, c.ILB, c.IUB,
         c.NLB, c.NUB, b.glold, b.glnew, &QORCTR.NACTP, b.iactp, b.iact, b.icol, c.IZ, c.ALAM,
         b.ydif, b.bd, b.grad, c.GOBJ, c.RESID, c.JAC, c.JCOL, c.JROW, c.LJAC, &d.licn, c.IDH,
         b.xscale, b.xold, c.XDESC, c.EDESC, c.BNDFLG, c.ALPHA, c.LW, c.W, &d.part.nqpiw,
         b.iwqp, &d.tlu, &d.tqp, &d.qpstep_word1, &d.qpstep_word2, c.INFO, c.PRBTYP, c.SPCTYP,
         c.IVUSR, c.IEUSR, c.XLB, c.XUB, c.FIXFLG, c.BLORG, c.BUORG, &d.newact, c.NCONN,
         c.XDESC_len, c.EDESC_len, c.BNDFLG_len, c.PRBTYP_len, c.SPCTYP_len, c.FIXFLG_len);
  if (*c.INFO == 5) qp_failure_box();
  // 5 and 15 are the QP's failures; 6 (no room for the slack column) is
  // refused by the entry already and ends the solve all the same.
  return *c.INFO <= 0;
}

double largest_magnitude(int64_t n, const double* v) {
  double r = 0.0;
  for (int64_t i = 0; i < n; ++i) r = std::max(r, std::fabs(v[i]));
  return r;
}

// The feasibility and stationarity of the current point with the last QP's
// multipliers, into QORCTR for the tests and the reports.
void measure_point(const SqpCall& c, const Blocks& b) {
  KktPoint p;
  p.n = *c.N, p.m = *c.M, p.nlb = *c.NLB, p.nub = *c.NUB;
  p.ilb = c.ILB, p.iub = c.IUB, p.resid = c.RESID;
  p.jac = c.JAC, p.jcol = c.JCOL, p.jrow = c.JROW;
  p.xscale = b.xscale, p.gobj = c.GOBJ, p.alam = c.ALAM;
  p.nactp = QORCTR.NACTP, p.iactp = b.iactp;
  p.degrees_of_freedom = QORFIX.NODOF != 1;
  p.gradient_floor = gradient_floor(driver().start_gradient, OPTCNV.ACCOBJ);
  // GLOLD is free until the gradient of step 12 (the QP step used it for
  // its lower step bounds).
  const KktMeasures k = kkt_measures(p, b.glold);
  QORCTR.FEASM = k.feasibility;
  QORCTR.STATM = k.stationarity;
}

// Whether the point is a solution as the Solution Check asks: feasible to
// the Residual Convergence Tolerance and, with degrees of freedom,
// stationary to the tolerance of the Objective Convergence Tolerance.
// On a rank-deficient basis the QP's multipliers are not those of the
// point: its stationarity is not judged, and such a convergence never ends
// in success (it is cancelled once, then ends with the singular-basis
// status).
bool solution_checked() {
  if (OPTCNV.ISOLCK != 1) return true;
  if (!(QORCTR.FEASM <= OPTCNV.ACCRES)) return false;
  return is_true(QORPRT.LUSNGF) || QORCTR.STATM <= stationarity_tolerance(OPTCNV.ACCOBJ);
}

// Whether the solve has stalled: the QP step has not moved the point, on
// derivatives of the point, for kStillIterations iterations in a row, and
// the point is not a solution.  The same QP would come again.
bool stalled(const SqpCall& c, const Blocks& b, Driver& d) {
  if (d.derivatives_stale) return false;
  const Vec<const double> x(c.X), step(b.d);
  bool still = true;
  for (int64_t j = 1; still && j <= *c.N; ++j)
    still = std::fabs(step(j)) <= kStillStep * std::max(1.0, std::fabs(x(j)));
  d.still_steps = still ? d.still_steps + 1 : 0;
  return d.still_steps >= kStillIterations;
}

// Step 5: the convergence decision on the QP step; false when the solve
// ends (converged twice on a singular basis).  Besides the measures of the
// step, the point itself must pass the Solution Check.
bool convergence_decision(const SqpCall& c, Driver& d) {
  const int64_t iter = QORSQW.ITER;
  if (!(d.objm <= OPTCNV.ACCOBJ && QORCTR.RESM <= OPTCNV.ACCRES && iter >= QORPM3.MINIT))
    return true;
  if (!solution_checked()) return true;
  // Measures of a QP on the derivatives of an earlier point say nothing
  // about this one: the iteration goes on and asks for new derivatives at
  // its end, and the test is made again on them.
  if (d.derivatives_stale) {
    d.newjac = 1;
    d.complete_derivatives = true;
    return true;
  }
  const bool singular = is_true(QORPRT.LUSNGF);
  if (singular) {
    if (d.sngone) {
      *c.INFO = 10;
      singular_box();
      return false;
    }
    // The next pair store empties the store and asks for a new diagonal.
    QORSQW.NPAIR = QORPM3.NU1;
    d.empty_store = true;
    cancel_notice(" *** Convergence criteria were met with a singular Jacobian.",
                  "     Reseting Hessian and attempting full step ...");
    d.sngone = true;
  }
  if (iter >= 1 && iter <= OPTCRP.CITR) {
    OPTCRP.CITR = 0;
    cancel_notice(" *** Convergence criteria were met on Forced Creep Mode",
                  "     Reseting Mode and attempting full step ...");
  } else if (QORHSL.ITRMOD > 0 && iter <= QORHSL.NTRFIX + QORHSL.NTRRMP) {
    QORHSL.NTRFIX = iter;
    QORHSL.NTRRMP = 0;
    cancel_notice(" *** Convergence criteria were met on Active Trust Mode",
                  "     Reseting Mode and attempting full step ...");
  } else if (!singular) {
    *c.INFO = 1;
    *c.IFLAG = 0;
  }
  return true;
}

// Steps 1 to 8: from the start of an iteration to the step routine.
Stage start_iteration(const SqpCall& c) {
  Driver& d = driver();
  const Blocks b = blocks(c);
  if (QORSQW.ITER == 0) d.start_gradient = largest_magnitude(*c.N, c.GOBJ);
  // The QP's test of a negligible step in the objective's units (QP
  // Curvature Test OBJECTIVE), the stationarity's divisor up to 1.
  const double scale =
      gradient_scale(gradient_floor(d.start_gradient, OPTCNV.ACCOBJ), *c.N, c.GOBJ);
  qor::qp::set_objective_scale(OPTQPC.IQCURV == 1 ? std::min(1.0, scale) : 1.0);
  // What the stationarity test asks of the Lagrangian's gradient, for the
  // QP's small steps (QP Small Step STATIONARY).
  qor::qp::set_stationarity_target(stationarity_tolerance(OPTCNV.ACCOBJ) * scale);
  const bool stepped = qp_step(c, b, d);
  qor::qp::set_objective_scale(1.0);  // a QP of any other caller keeps 1e-10
  qor::qp::set_stationarity_target(0.0);
  if (!stepped) {
    end_of_solve(c);
    return Stage::returned;
  }
  int64_t ncon = d.part.ncon;
  CONVRG(c.N, c.M, &ncon, b.d, c.FOBJ, c.GOBJ, c.RESID, c.ALAM, &d.gtd, &d.objm,
         &QORCTR.RESM, &OPTCNV.ICONV);
  QORSCREEN.SCROBJ = d.objm;
  QORSCREEN.SCRRES = QORCTR.RESM;
  measure_point(c, b);
  if (!convergence_decision(c, d)) {
    end_of_solve(c);
    return Stage::returned;
  }
  if (*c.INFO != 1 && stalled(c, b, d)) {
    *c.INFO = 3;
    stalled_box(kStillIterations);
    end_of_solve(c);
    return Stage::returned;
  }
  if (QORSQW.ITER == d.nxtrpt && *c.INFO != 1) {
    to_host_units(c, b.xscale);
    QORHST.STAT = *c.INFO;
    report(c, b, d);
    if (*c.INFO > 1) {
      // A model failure during the report ends the solve without the
      // final report.
      d.step = Step::none;
      return Stage::returned;
    }
    to_scaled_space(c, b.xscale);
  }
  const int64_t n = *c.N;
  if (*c.INFO != 1) {
    d.objusr = QOR_QOROB1.IOBSNS == 1 ? *c.FOBJ : -*c.FOBJ;
    if (QORSQW.ITER == 1) d.merbas = d.merit;
    d.merlst = d.merit;
    const Vec<double> xlast(c.XLAST);
    const Vec<const double> x(c.X), s(b.xscale);
    for (int64_t i = 1; i <= n; ++i) xlast(i) = x(i) * s(i);
  }
  BVECTR(c.N, &QORSQW.NPAIR, b.hdiag, b.rhoy, b.rhob, b.ymat, b.bsmat, b.d, b.bd);
  d.dbd = DOTPRD(c.N, b.bd, b.d);
  JACDLX(c.N, c.M, c.NLB, c.NUB, c.ILB, c.IUB, c.JCOL, c.JROW, c.JAC, b.d, b.dres);
  return Stage::accept;
}

// Steps 9 to 11: the step routine, also where a trial point comes back.
Stage accept_step(const SqpCall& c) {
  Driver& d = driver();
  const Blocks b = blocks(c);
  if (QORLSA.LSALG == 0) {
    QORSTP(c.N, c.M, c.NCONN, c.NLB, c.NUB, c.X, b.xold, b.xbest, b.xscale, b.d, c.ALAM, b.penwt,
           c.ILB, c.IUB, c.BL, c.BU, c.FOBJ, c.RESID, b.resold, b.resbst, c.ICONN, &d.gtd,
           &d.dbd, &d.itbest, &QORSQW.ITER, &QORCTR.NFEVAL, c.ALPHA, c.INFO, b.dres, b.reswk,
           c.EDESC, &d.objm, &QORCTR.RESM, &d.merit, c.IEUSR, c.IFLAG, c.EDESC_len);
  } else {
    int64_t ncon = d.part.ncon;
    const bool host_bounds = d.lsvar == 2;
    QORLSS(c.N, c.M, &ncon, c.NOBJ, c.NCONN, c.ICONN, c.NLB, c.NUB, c.ILB, c.IUB, c.X, b.xold,
           b.xbest, host_bounds ? c.XLB : c.BL, host_bounds ? c.XUB : c.BU, b.xscale, b.d,
           c.ALAM, &QORCTR.NFEVAL, c.FOBJ, &d.gtd, c.EDESC, c.RESID, b.resold, b.resbst, b.dres,
           &d.objm, &QORCTR.RESM, c.ALPHA, &d.merit, &d.itbest, &QORSQW.ITER, &QORDBG.DLS,
           c.INFO, &d.lsvar, c.IEUSR, c.IFLAG, c.GOBJ, c.EDESC_len);
  }
  if (*c.IFLAG == -25) {
    d.step = Step::trial_point;
    return Stage::returned;
  }
  const int64_t console = unit_of(lit("STD"));
  const int64_t mode = 1;
  OPNMOD(&console, &mode);
  if (*c.INFO > 0) {
    end_of_solve(c);
    return Stage::returned;
  }
  return Stage::gradients;
}

void lagrangian_gradient(const SqpCall& c, double* glag) {
  const int64_t mnlb = *c.M + *c.NLB;
  int64_t ncon = driver().part.ncon;
  GRADLG(c.N, c.M, &mnlb, &ncon, c.ILB, c.IUB, c.GOBJ, c.JROW, c.JCOL, c.JAC, c.ALAM, glag);
}

// The Jacobian modes of the units for a request of new derivatives: after
// a convergence on derivatives of an earlier point every unit computes its
// rows; otherwise the step routine's modes stand.  True when a unit may
// keep approximate rows, so that these derivatives are not all of the new
// point.
bool jacobian_modes_for_request(Driver& d) {
  const Vec<int64_t> jacmod(OPTJAC.JACMOD);
  const int64_t nmod = std::min<int64_t>(std::max<int64_t>(QORMDL.NMOD, 0), NU);
  if (d.complete_derivatives) {
    for (int64_t k = 1; k <= nmod; ++k) jacmod(k) = 1;
    d.complete_derivatives = false;
  }
  for (int64_t k = 1; k <= nmod; ++k)
    if (jacmod(k) != 1) return true;
  return false;
}

// Steps 12 and 13: the gradient of the Lagrangian with the current
// derivatives, then the request for new ones when they are due.
Stage old_gradient(const SqpCall& c) {
  Driver& d = driver();
  const Blocks b = blocks(c);
  lagrangian_gradient(c, b.glold);
  if (d.newjac != 1) {
    d.derivatives_stale = true;
    return Stage::pair;
  }
  QORCTR.NJEVAL += 1;
  d.partial_derivatives = jacobian_modes_for_request(d);
  to_host_units(c, b.xscale);
  *c.IFLAG = -20;
  d.step = Step::new_derivatives;
  return Stage::returned;
}

// The re-entry with 4: the new Jacobian scaled and the gradient with it.
Stage new_gradient(const SqpCall& c) {
  Driver& d = driver();
  const Blocks b = blocks(c);
  to_scaled_space(c, b.xscale);
  const int64_t multiply = 1;
  SCALEJ(c.M, c.JCOL, c.JROW, b.xscale, c.JAC, &multiply);
  lagrangian_gradient(c, b.glnew);
  d.newjac = 0;
  d.derivatives_stale = d.partial_derivatives;
  d.glnew_fresh = true;
  return Stage::pair;
}

// A zero step length gives no gradient difference: the pair is left out.
// So is the pair of an iteration without new derivatives: the QP step has
// used the block of the new gradient for its step bounds since the last
// one was formed, and the old derivatives say nothing about this step.
void zero_step_notice() {
  put_line(1, " *** Zero step length: no quasi-Newton update in this iteration.");
  msg::send("OUT");
}

// The pair of this iteration into column NPAIR+1, its step D recorded for
// a rolling store.  `renewed`: the store changed since step 8 (a pair
// dropped, a new start diagonal), so B times the step is formed again.
void append_pair(const SqpCall& c, const Blocks& b, Driver& d, bool renewed) {
  if (renewed) {
    BVECTR(c.N, &QORSQW.NPAIR, b.hdiag, b.rhoy, b.rhob, b.ymat, b.bsmat, b.d, b.bd);
    d.dbd = DOTPRD(c.N, b.bd, b.d);
  }
  HSUPDT(c.N, b.d, b.ydif, b.glold, b.glnew, b.bd, &d.dbd, &d.ys, c.ALPHA);
  const int64_t k = QORSQW.NPAIR + 1;
  const int64_t n = *c.N;
  Vec<double>(b.rhoy)(k) = 1.0 / (d.ys > kEps20 ? d.ys : kEps20);
  Vec<double>(b.rhob)(k) = -1.0 / (d.dbd > kEps20 ? d.dbd : kEps20);
  double* ycol = b.ymat + (k - 1) * n;
  double* bscol = b.bsmat + (k - 1) * n;
  for (int64_t i = 0; i < n; ++i) {
    ycol[i] = b.ydif[i];
    bscol[i] = b.bd[i];
  }
  QORSQW.NPAIR = k;
  if (d.rolling) record_step(k, b.d);
}

PairStore pair_store(const SqpCall& c, const Blocks& b) {
  return {*c.N, &QORSQW.NPAIR, b.hdiag, b.rhoy, b.rhob, b.ymat, b.bsmat};
}

// The store emptied and a new start diagonal asked for (-30).
Stage empty_store(const SqpCall& c, Driver& d) {
  QORSQW.NPAIR = 0;
  forget_steps();
  d.empty_store = false;
  *c.IFLAG = -30;
  d.step = Step::hessian_diagonal;
  return Stage::returned;
}

// Step 14: the quasi-Newton pair, or the store emptied (-30).  With the
// rolling store (Hessian Store ROLL) a full store drops its oldest
// pair instead and keeps the others; every NU1-th time it also asks for a
// new start diagonal (-30), as often as emptying would, and the pair waits
// for it.  A singular basis at a convergence test empties the store in
// either rule.
Stage store_pair(const SqpCall& c) {
  Driver& d = driver();
  const Blocks b = blocks(c);
  const bool full = QORSQW.NPAIR >= QORPM3.NU1;
  const bool roll = d.rolling && !d.empty_store && QORPM3.NU1 > 0 &&
                    steps_known(QORSQW.NPAIR);
  if (full && !roll) return empty_store(c, d);
  if (!d.glnew_fresh) return Stage::close;
  if (!(*c.ALPHA > kEps20)) {
    zero_step_notice();
    return Stage::close;
  }
  if (!full) {
    append_pair(c, b, d, false);
    return Stage::close;
  }
  drop_oldest(pair_store(c, b));
  if (d.rolls++ % QORPM3.NU1 == 0) {
    d.pair_waits = true;
    *c.IFLAG = -30;
    d.step = Step::hessian_diagonal;
    return Stage::returned;
  }
  rebuild_products(pair_store(c, b));
  append_pair(c, b, d, true);
  return Stage::close;
}

// The re-entry with 6: the new start diagonal is in HDIAG.  A pair waiting
// for it joins the store, whose products are formed again with it.
Stage diagonal_answered(const SqpCall& c) {
  Driver& d = driver();
  if (!d.pair_waits) return Stage::close;
  d.pair_waits = false;
  const Blocks b = blocks(c);
  rebuild_products(pair_store(c, b));
  append_pair(c, b, d, true);
  return Stage::close;
}

// The operator's interrupt code, under the executive.
void operator_interrupt(const SqpCall& c) {
  const int64_t code = ZVKSIGNAL_CTRLC_PRESSED_F();
  if (code == 2) {
    OPTQPC.QPITPA = 0.0;
    OPTCNV.ACCOBJ = 1.0;
  } else if (code == 3) {
    OPTCRP.ICREEP = 0;
    OPTCRP.CITR = 0;
  } else if (code != 0) {
    *c.INFO = 9;
  }
  for (CText channel : {lit("OUT"), lit("ACT")}) {
    const int64_t unit = unit_of(channel);
    ZVK_FLUSH_UNIT(&unit);
  }
}

// Steps 15 to 19: the end of an iteration.
Stage close_iteration(const SqpCall& c) {
  Driver& d = driver();
  if (QORSQW.ITER >= QORPM3.MAXIT) {
    *c.INFO = 2;
    iteration_limit_box(QORPM3.MAXIT);
    end_of_solve(c);
    return Stage::returned;
  }
  QORSQW.ITER += 1;
  QORHST.ITRSYM = QORSQW.ITER;
  QORCOM(c.INFO);
  if (*c.INFO > 1) {
    abort_box();
    end_of_solve(c);
    return Stage::returned;
  }
  if (OPTADV.IADVCM > 0)
    ADVCNV(&QORSQW.ITER, &OPTADV.IADVCM, &OPTADV.ADVITR, &OPTADV.ADVOBJ, &OPTADV.ADVRES);
  if (d.exe == 1) {
    operator_interrupt(c);
    if (*c.INFO > 1) {
      end_of_solve(c);
      return Stage::returned;
    }
  }
  return Stage::start;
}

void run_from(const SqpCall& c, Stage stage) {
  while (stage != Stage::returned) {
    switch (stage) {
      case Stage::start: stage = start_iteration(c); break;
      case Stage::accept: stage = accept_step(c); break;
      case Stage::gradients: stage = old_gradient(c); break;
      case Stage::pair: stage = store_pair(c); break;
      case Stage::close: stage = close_iteration(c); break;
      case Stage::returned: break;
    }
  }
}

}  // namespace

void run_iteration(const SqpCall& call) {
  driver().step = Step::iteration;
  run_from(call, Stage::start);
}

void resume_iteration(const SqpCall& call) {
  Driver& d = driver();
  const Step pending = d.step;
  d.step = Step::iteration;
  switch (pending) {
    case Step::trial_point: run_from(call, Stage::accept); break;
    case Step::new_derivatives:
      run_from(call, new_gradient(call));
      break;
    case Step::hessian_diagonal: run_from(call, diagonal_answered(call)); break;
    default: run_from(call, Stage::start); break;
  }
}

}  // namespace qor::sqp
