// QPSTEP: the QP step of one SQP iteration.  The set-up turns the
// linearisation at the current point into the QP with the elastic slack
// variable D(N+1): the working set carried from the last iteration, the QP
// mode, the slack column in JAC, the row scaling, the trust region of the
// first iterations and the step bounds (a carried bound whose variable no
// longer sits on it leaves the working set).  The solve loop runs QORQPS and
// answers its requests with the limited-memory Hessian; a QP whose slack
// stays below 0.9999 is solved again with the slack bound lowered to 0.9
// times the slack (QP mode 4), or, with micro-infeasibility handling, after
// one bound was relaxed.  The finish, on every way out, unscales the rows,
// drops the slack bound from the carried working set, hands the active
// constraints and their multipliers to the SQP numbering (a variable fixed
// by equal host bounds on the side its multiplier gives) and removes the
// slack column, so that JAC, JCOL and JROW are given back as they came.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/console.h"
#include "qor/infeasible_qp.h"
#include "qor/qp.h"
#include "qor/qp_diag.h"
#include "qor/qp_setup.h"
#include "qor/qp_step.h"
#include "qor/quasi_newton.h"
#include "qor/symbols.h"
#include "qor/vectors.h"
#include "qp/dots_with.h"
#include "qp/qp_state.h"
#include "runtime/message.h"
#include "sqp/sqp_state.h"

namespace {

using qor::CTextArray;
using qor::TextArray;
using qor::Vec;

constexpr double kFeasibleSlack = 0.9999;  // a QP whose slack reaches this is feasible
constexpr double kLoweredSlack = 0.9;      // factor of the lowered slack bound
constexpr int64_t kRetryLimit = 5;         // re-solves in a row before giving up
constexpr double kStartTolerance = 1e-6;   // the QP start check moves the step this far onto a bound
constexpr int64_t kInfoQpFailure = 5;
constexpr int64_t kInfoQpReported = 15;
constexpr int64_t kInfoWorkSpace = 6;

// The arguments of one call, named once.
struct Call {
  int64_t n, nqp, nu2, m, nlb, nub, ljac, idh;
  Vec<const double> x;
  Vec<double> d;
  double radius;
  Vec<double> bl, bu;
  Vec<int64_t> ilb, iub;
  Vec<double> xmin, xmax;
  int64_t* nactp;
  Vec<int64_t> iactp, iact, icol;
  Vec<const int64_t> iz;
  Vec<double> alam, sdir, yact, grad, gobj;
  Vec<const double> resid;
  Vec<double> jac;
  Vec<int64_t> jcol, jrow;
  const int64_t* licn;
  Vec<const double> xscale;
  Vec<double> rscale;
  TextArray xdesc;
  char* bndflg;
  const double* alpha;
  Vec<double> w;
  const int64_t* liwqp;
  int64_t* iwqp;
  double* tlu;
  double* tqp;
  const int64_t *unused1, *unused2;
  int64_t* info;
  CTextArray prbtyp, spctyp, fixflg;
  Vec<const int64_t> ivusr, ieusr;
  Vec<double> blorg, buorg;
  Vec<const double> xlb, xub;
  int64_t* newact;
  const int64_t* nconn;
  // Raw arguments handed on unchanged.
  char* xdesc_raw;
  const char *edesc_raw, *prbtyp_raw, *spctyp_raw, *fixflg_raw;
  int64_t xdesc_len, edesc_len, bndflg_len, prbtyp_len, spctyp_len, fixflg_len;
};

// Where a finished QP leaves the loop.
enum class Next { solved, failed, solve_again };

class QpStep {
 public:
  explicit QpStep(const Call& c) : c_(c), st_(qor::sqp::state().qpstep) {}

  // The whole call; `finish` runs on every way out, also when a message
  // could not be composed.
  void run();
  void finish() noexcept;

 private:
  // Set-up.
  void start();
  void initial_working_set();
  void choose_qp_mode();
  void insert_slack_column();
  void scale_rows();
  void trust_region();
  void step_bounds();
  void slack_bounds();
  void drop_bounds_left();
  // Solve loop.
  void solve_loop();
  void hessian_product();
  void qp_gradient();
  Next qp_finished();
  int64_t slack_diagnostics();
  void clamp_steps();
  int64_t find_slack_bound() const;

  bool is_open_decision(int64_t j) const;
  int64_t trust_iterations() const { return QORHSL.NTRFIX + QORHSL.NTRRMP; }
  double trust_fraction(int64_t tot) const;

  void call_qp();

  const Call& c_;
  qor::sqp::QpStepState& st_;
  double t0_ = 0;
  char cc_ = '+';            // carriage control of the console warning
  int64_t iter_ = 0;
  int64_t nlq_ = 0, nuq_ = 0;
  int64_t slack_bound_ = 0;  // QP number of the slack's upper bound
  int64_t retry_limit_ = kRetryLimit;
  bool plain_ = true;        // the solve to come has the slack bound at 1
  double prev_psi_ = 0;
  int64_t kslack_ = 0;       // position of the slack bound in the final working set
  int64_t irevcm_ = 1;
  int64_t qpmode_ = 2;
  int64_t qpinfo_ = 0;
  double qpval_ = 0;
  bool column_in_ = false;   // the slack column and the row scaling are in JAC
};

// ---- messages

constexpr int64_t kFrameIndent = 15;

qor::msg::BoxLayout wide_box(int64_t title_left) {
  return {.width = 56, .indent = kFrameIndent, .text_indent = 0, .title_left = title_left};
}

void action_lines(qor::msg::Box& box) {
  box.blank();
  box.text("  Action : Check the diagnostic messages in the");
  box.text("           EO Solver Report.");
}

void no_feasible_solution_box() {
  qor::msg::Box box(qor::msg::kError, wide_box(22));
  box.text("  Error return from [QOR] solver subroutine QORQPS");
  box.text("  because the problem has NO FEASIBLE SOLUTION. ");
  action_lines(box);
  box.send("STD,OUT");
}

void too_many_relaxations_box() {
  qor::msg::Box box(qor::msg::kError, wide_box(22));
  box.text("  Error return from [QOR] solver subroutine QORQPS");
  box.text("  because of too many invocations of micro-infeasibility");
  box.text("  handling                                             ");
  action_lines(box);
  box.send("STD,OUT");
}

void no_candidate_box() {
  qor::msg::Box box(qor::msg::kWarning, wide_box(21));
  box.text("  Warning from [QOR] solver subroutine QORSQP          ");
  box.text("  Microinfeasibility handling is enabled but no        ");
  box.text("  candidate for bound relaxation has been found.       ");
  box.blank();
  box.text("  Action : Please contact Velmora for assistance.");
  box.send("STD,OUT");
}

void relaxation_notice() {
  qor::msg::buffer_line(1).blank();  // column 1 must not keep the free mark
  qor::msg::buffer_line(1).from(kFrameIndent + 1) =
      "Micro-infeasibility handling is now active ...     ";
  qor::msg::buffer_line(2).blank();
  qor::msg::send("STD,OUT");
}

void qp_failure_lines(int64_t qpinfo) {
  qor::msg::buffer_line(1).blank();
  qor::fmt::Line(qor::msg::buffer_line(2))
      .x(5)
      .a("Error return from QP... QP info = ")
      .i(qpinfo, 7);
  qor::msg::send("OUT");
}

void slack_line(const qor::Text& line, std::string_view lead, double psi) {
  qor::fmt::Line(line).a(lead).a("Warning ...  QP slack variable = ").d(psi, 12, 5, 1);
}

// After a re-solve whose slack stayed below 0.9999: to the console with the
// carriage control `cc`, to the solver report as a "+" line.
void slack_warnings(char cc, double psi) {
  slack_line(qor::msg::buffer_line(1), std::string_view(&cc, 1), psi);
  qor::msg::buffer_line(2).blank();
  qor::msg::send("STD");
  qor::msg::buffer_line(1).blank();
  slack_line(qor::msg::buffer_line(2), "+ ", psi);
  qor::msg::buffer_line(3).blank();
  qor::msg::send("OUT");
}

void no_room_box(int64_t ljac, int64_t need) {
  qor::msg::Box box(qor::msg::kError, {.width = 53, .indent = kFrameIndent, .text_indent = 0});
  box.text("  Error return from [QOR] solver subroutine QPSTEP");
  box.text("  because the Jacobian has no room for the QP slack");
  box.text("  column.");
  box.blank();
  qor::fmt::Line(box.line()).a("         LJAC = ").i(ljac, 12).a(" must be at least ").i(need, 12);
  box.send("STD,OUT");
}

// ---- set-up

void QpStep::start() {
  QOR_CLOCK(&t0_);
  cc_ = QOR_INT("EXE", 3) == 1 ? ' ' : '+';
  retry_limit_ = kRetryLimit;
  plain_ = true;
  irevcm_ = 1;
  qpmode_ = 2;
  kslack_ = 0;
  nlq_ = c_.nlb + 1;
  nuq_ = c_.nub + 1;
  slack_bound_ = c_.m + nlq_ + nuq_;
  iter_ = QORSQW.ITER;
}

void QpStep::initial_working_set() {
  int64_t& nws0 = QORQPW.NWS0;
  if (iter_ == 0) {
    QORQPW.MTX2SV = QORQPP.MATRIX2;
    st_.retries = 0;
    st_.relaxations = 0;
    st_.bounds_saved = false;
    int64_t n = c_.n, m = c_.m, nlq = nlq_, nuq = nuq_;
    QOR_ACTIVE(&n, &m, &nlq, &nuq, &nws0, c_.iact.data(), c_.iz.data());
    nws0 += *c_.newact;
  } else if (*c_.alpha < 1) {
    nws0 = c_.m + QORFIX.NFIX;  // the working set of a shortened step is dropped
  }
  *c_.newact = 0;
}

void QpStep::choose_qp_mode() {
  int64_t& mtx2 = QORQPP.MATRIX2;
  mtx2 = std::max<int64_t>(mtx2 < 0 ? -mtx2 : mtx2, 1);
  qpmode_ = iter_ >= mtx2 ? 3 : 2;
}

void QpStep::insert_slack_column() {
  int64_t m = c_.m, mode = 1;
  SHFTCN(&m, c_.jcol.data(), c_.jrow.data(), c_.jac.data(), &mode);
  column_in_ = true;
  c_.gobj(c_.n + 1) = -QORQPP.PSIGRD;
  for (int64_t i = 1; i <= c_.m; ++i) {
    const int64_t slot = c_.jrow(i + 1) - 1;
    c_.jcol(slot) = c_.n + 1;
    c_.jac(slot) = c_.resid(i);
  }
}

void QpStep::scale_rows() {
  int64_t nqp = c_.nqp, m = c_.m, mode = 1;
  CALCSC(&nqp, &m, c_.jac.data(), c_.jcol.data(), c_.jrow.data(), c_.rscale.data(),
         &QORQPW.MTX2SV, c_.ieusr.data(), c_.info);
  QPSCAL(&m, c_.jac.data(), c_.yact.data(), c_.jcol.data(), c_.jrow.data(), c_.rscale.data(),
         &mode);
}

// A decision variable (type letters P P, O O or B B) that the case
// does not fix.
bool QpStep::is_open_decision(int64_t j) const {
  const int64_t h = c_.ivusr(j);
  const char p = c_.prbtyp(h).ch(1);
  return (p == 'P' || p == 'O' || p == 'B') && c_.spctyp(h).ch(1) == p && c_.fixflg(j).ch(1) != '*';
}

double QpStep::trust_fraction(int64_t tot) const {
  const int64_t nfix = QORHSL.NTRFIX, nrmp = QORHSL.NTRRMP;
  const double size = QORHSL.TRSIZE;
  const bool fixed_part = nfix > 0 ? (iter_ < nfix || nrmp == 0) : iter_ < nrmp;
  if (fixed_part) return size;
  const double s = (1 - size) / static_cast<double>(nrmp);
  return static_cast<double>(iter_) * s + (1 - s * static_cast<double>(tot - 1));
}

void QpStep::trust_region() {
  const int64_t tot = trust_iterations();
  const double size = QORHSL.TRSIZE;
  if (!(QORHSL.ITRMOD > 0 && tot > 0 && iter_ < tot && size > 0 && size < 1 &&
        QORFIX.NODOF == 0))
    return;
  // The bounds are saved at the first iteration of the solve (or, should the
  // region start later, when it starts).
  if (iter_ == 0 || !st_.bounds_saved) {
    for (int64_t i = 1; i <= c_.nlb; ++i) c_.blorg(i) = c_.bl(i);
    for (int64_t i = 1; i <= c_.nub; ++i) c_.buorg(i) = c_.bu(i);
    st_.bounds_saved = true;
  }
  const double y = trust_fraction(tot);
  if (QORPRT.LUPRT == 1) {
    qor::msg::buffer_line(1).blank();
    qor::msg::buffer_line(2) = "*** Trust Region Active ***";
    qor::msg::send("OUT");
  }
  auto report = [&](const char* what, int64_t j, double v) {
    qor::fmt::Line(qor::msg::buffer_line(1)).a(what).aw(c_.xdesc(c_.ivusr(j)), 30).a(" = ")
        .d(v, 12, 5, 1);
    qor::msg::send("OUT");
  };
  for (int64_t i = 1; i <= c_.nlb; ++i) {
    const int64_t j = c_.ilb(i);
    if (!is_open_decision(j)) continue;
    c_.bl(i) = std::max(c_.blorg(i),
                        c_.x(j) * c_.xscale(j) - y * (c_.buorg(i) - c_.blorg(i)) * 0.5);
    report(" Current Lower Bound for ", j, c_.bl(i));
  }
  for (int64_t i = 1; i <= c_.nub; ++i) {
    const int64_t j = c_.iub(i);
    if (!is_open_decision(j)) continue;
    c_.bu(i) = std::min(c_.buorg(i),
                        c_.x(j) * c_.xscale(j) + y * (c_.buorg(i) - c_.blorg(i)) * 0.5);
    report(" Current Upper Bound for ", j, c_.bu(i));
  }
}

void QpStep::step_bounds() {
  // Once the region is over, the bounds it narrowed are put back, provided
  // this solve saved them.
  const bool restore = QORHSL.ITRMOD > 0 && iter_ >= trust_iterations() && st_.bounds_saved;
  for (int64_t i = 1; i <= c_.nlb; ++i) {
    const int64_t j = c_.ilb(i);
    if (restore && is_open_decision(j)) c_.bl(i) = c_.blorg(i);
    c_.xmin(i) = std::max(c_.bl(i) / c_.xscale(j) - c_.x(j), -c_.radius);
  }
  for (int64_t i = 1; i <= c_.nub; ++i) {
    const int64_t j = c_.iub(i);
    if (restore && is_open_decision(j)) c_.bu(i) = c_.buorg(i);
    c_.xmax(i) = std::min(c_.bu(i) / c_.xscale(j) - c_.x(j), c_.radius);
  }
}

void QpStep::slack_bounds() {
  c_.ilb(nlq_) = c_.n + 1;
  c_.iub(nuq_) = c_.n + 1;
  c_.xmin(nlq_) = 0;
  c_.xmax(nuq_) = 1;
  c_.xdesc(c_.ivusr(c_.n + 1)) = "QP slack variable";
}

// The QP starts from the step 0, so a bound of the carried working set
// holds only where its step bound is 0: a variable that no longer sits on
// the bound (a step bound of RADIUS, a trust box put back) would be held
// at 0 away from it, and the QP would end at a point that is not its
// optimum.  Such bounds leave the set; a step bound within the start
// check's tolerance of 0 stays (the check moves the start onto it).
void QpStep::drop_bounds_left() {
  if (iter_ == 0) return;
  int64_t& nws0 = QORQPW.NWS0;
  const int64_t first = c_.m + QORFIX.NFIX + 1;
  for (int64_t p = first; p <= nws0;) {
    const int64_t q = c_.iact(p);
    const int64_t e = q - c_.m;  // bound entry: lower 1..NLQ, then upper
    double b = 0;
    if (e >= 1 && e <= nlq_) b = c_.xmin(e);
    else if (e > nlq_ && e <= nlq_ + nuq_) b = c_.xmax(e - nlq_);
    if (q == slack_bound_ || std::fabs(b) <= kStartTolerance) {
      ++p;
      continue;
    }
    std::swap(c_.iact(p), c_.iact(nws0));
    std::swap(c_.icol(p), c_.icol(nws0));
    std::swap(c_.yact(p), c_.yact(nws0));
    --nws0;
  }
}

// ---- solve loop

void QpStep::call_qp() {
  int64_t nqp = c_.nqp, m = c_.m, nlq = nlq_, nuq = nuq_, nu2 = c_.nu2, idh = c_.idh;
  int64_t ljac = c_.ljac, iter = iter_, nqpw = QORQPZ.NQPW;
  st_.solver(&nqp, &m, &nlq, &nuq, c_.jac.data(), c_.jcol.data(), c_.jrow.data(), &ljac, c_.licn,
             c_.grad.data(), &qpval_, &nu2, &idh, c_.d.data(), c_.alpha, c_.xmin.data(),
             c_.xmax.data(), c_.ilb.data(), c_.iub.data(), c_.sdir.data(), c_.yact.data(),
             &QORQPW.NWS0, c_.iact.data(), c_.icol.data(), c_.bndflg, c_.xdesc_raw,
             c_.edesc_raw, &irevcm_, &iter, &nqpw, c_.w.ptr(QORSQW.LQPW), c_.liwqp, c_.iwqp,
             &qpmode_, c_.tlu, &qpinfo_, c_.unused1, c_.unused2, c_.prbtyp_raw, c_.spctyp_raw,
             c_.ivusr.data(), c_.ieusr.data(), c_.x.data(), c_.xscale.data(), c_.fixflg_raw,
             c_.rscale.data(), c_.bndflg_len, c_.xdesc_len, c_.edesc_len, c_.prbtyp_len,
             c_.spctyp_len, c_.fixflg_len);
}

// B*V into BV over the N variables, from the store in the SQP work array.
void b_times(const Call& c, double* v, double* bv) {
  int64_t n = c.n, npair = QORSQW.NPAIR;
  BVECTR(&n, &npair, c.w.ptr(QORSQW.LHDIAG), c.w.ptr(QORSQW.LRHOY), c.w.ptr(QORSQW.LRHOB),
         c.w.ptr(QORSQW.LYMAT), c.w.ptr(QORSQW.LBSMAT), v, bv);
}

void QpStep::hessian_product() {
  const Vec<double> wqp(c_.w.ptr(QORSQW.LQPW));
  b_times(c_, c_.sdir.data(), wqp.data());
  wqp(c_.n + 1) = 0;  // the slack has no curvature
}

// GRAD := B*D + GOBJ and QPVAL := d'Bd/2 + g'd + PSIGRD*(1 - psi).
void QpStep::qp_gradient() {
  b_times(c_, c_.d.data(), c_.grad.data());
  c_.grad(c_.n + 1) = 0;
  int64_t nqp = c_.n + 1;
  const qor::qp::TwoDots dots =
      qor::qp::two_dots_with(nqp, c_.d.data(), c_.grad.data(), c_.gobj.data());
  const double dbd = dots.a, gd = dots.b;
  qpval_ = 0.5 * dbd + gd - c_.gobj(c_.n + 1);
  for (int64_t i = 1; i <= c_.n + 1; ++i) c_.grad(i) += c_.gobj(i);
}

void QpStep::solve_loop() {
  prev_psi_ = 0;
  for (;;) {
    call_qp();
    if (irevcm_ == 2) {
      hessian_product();
    } else if (irevcm_ == 3 || irevcm_ == 4) {
      qp_gradient();
    } else {
      const Next next = qp_finished();
      if (next != Next::solve_again) return;
      QORQPW.NWS0 = c_.m + QORFIX.NFIX;
      irevcm_ = 1;
    }
  }
}

int64_t QpStep::find_slack_bound() const {
  for (int64_t k = 1; k <= QORQPW.NWS0; ++k)
    if (c_.iact(k) == slack_bound_) return k;
  return 0;
}

int64_t QpStep::slack_diagnostics() {
  int64_t nqp = c_.nqp, m = c_.m, nfix = QORFIX.NFIX, nlq = nlq_, nuq = nuq_, ibnd = 0;
  double psigrd = QORQPP.PSIGRD;
  qor::FixedText<40> dsc;
  QOR_PSIDIAG(&nqp, &m, &nfix, c_.nconn, &nlq, &nuq, c_.ilb.data(), c_.iub.data(), &QORQPW.NWS0,
              c_.x.data(), c_.iact.data(), c_.icol.data(), c_.yact.data(), c_.sdir.data(),
              c_.grad.data(), c_.xdesc_raw, c_.edesc_raw, dsc.view().data(), c_.ivusr.data(),
              c_.ieusr.data(), c_.prbtyp_raw, c_.spctyp_raw, &psigrd, c_.bndflg, &ibnd,
              c_.xdesc_len, c_.edesc_len, dsc.size(), c_.prbtyp_len, c_.spctyp_len,
              c_.bndflg_len);
  return ibnd;
}

void QpStep::clamp_steps() {
  int64_t nlb = c_.nlb, nub = c_.nub, lvl = 1;
  CHKFSB(&nlb, &nub, c_.ilb.data(), c_.iub.data(), c_.d.data(), c_.xscale.data(), c_.bl.data(),
         c_.bu.data(), c_.xmin.data(), c_.xmax.data(), c_.xdesc_raw, c_.ivusr.data(), c_.bndflg,
         &lvl, c_.xdesc_len, c_.bndflg_len);
}

// The QP has ended (IREVCM 1): accept it, give up, or set up the next solve.
Next QpStep::qp_finished() {
  const double eps10 = QORCON.EPS10;
  if (QORQPP.JPRINT > 0) {
    int64_t nqp = c_.nqp, m = c_.m, nfix = QORFIX.NFIX, nlq = nlq_, nuq = nuq_;
    QOR_QPPROB(&nqp, &m, &nfix, c_.jac.data(), c_.jcol.data(), c_.jrow.data(), c_.xmin.data(),
               c_.xmax.data(), c_.ilb.data(), c_.iub.data(), &nlq, &nuq, c_.gobj.data(),
               c_.d.data(), &QORQPW.NWS0, c_.iact.data(), &qpinfo_, &nqp, c_.yact.data());
  }
  if (qpinfo_ <= 0) {
    // -100..-199 are the basis failures, which the QP has reported itself;
    // an iteration limit of the first phase (-QPITER) can take the same
    // values and is a QP failure like any other.
    if (qpinfo_ >= -199 && qpinfo_ <= -100 && !qor::qp::state().phase1_limit) {
      *c_.info = kInfoQpReported;  // the QP has written its own box
    } else {
      *c_.info = kInfoQpFailure;
      qp_failure_lines(qpinfo_);
    }
    return Next::failed;
  }
  const double psi = c_.d(c_.n + 1);
  const double progress = psi - prev_psi_;
  prev_psi_ = psi;

  if (psi >= kFeasibleSlack) {
    st_.retries = 0;
  } else {
    if (!plain_) {
      ++st_.retries;
      slack_warnings(cc_, psi);
    }
    clamp_steps();
  }
  if (st_.retries > retry_limit_ && progress > eps10) retry_limit_ *= 2;
  if (st_.retries > retry_limit_) {
    no_feasible_solution_box();
    *c_.info = kInfoQpFailure;
    return Next::failed;
  }
  const int64_t imifh = OPTACT.IMIFH;
  if (psi <= eps10 && imifh == 0) {
    slack_diagnostics();
    no_feasible_solution_box();
    *c_.info = kInfoQpFailure;
    return Next::failed;
  }
  if (imifh == 1) clamp_steps();
  kslack_ = find_slack_bound();
  if (kslack_ > 0) return Next::solved;  // after a re-solve the slack sits on its lowered bound
  if (!plain_) {
    *c_.info = kInfoQpFailure;
    return Next::failed;
  }

  plain_ = false;
  c_.xmax(nuq_) = kLoweredSlack * psi;
  if (imifh == 1) {
    c_.xmax(nuq_) = 1;
    plain_ = true;
    ++st_.relaxations;
    if (st_.relaxations > OPTACT.MIFATT) {
      too_many_relaxations_box();
      *c_.info = kInfoQpFailure;
      return Next::failed;
    }
  }
  int64_t ibnd = slack_diagnostics();
  if (imifh == 1) {
    if (ibnd > 0) {
      if (iter_ == 0 && st_.relaxations == 1) relaxation_notice();
      int64_t nlb = c_.nlb, nub = c_.nub;
      double tol = OPTACT.TOLMIF;
      QOR_MICROINF(&ibnd, c_.bndflg, c_.xmin.data(), c_.xmax.data(), c_.bl.data(), c_.bu.data(),
                   c_.xscale.data(), &nlb, &nub, c_.xdesc_raw, c_.ivusr.data(), c_.ilb.data(),
                   c_.iub.data(), &tol, c_.bndflg_len, c_.xdesc_len);
    } else {
      no_candidate_box();
    }
  } else if (imifh == 0) {
    qpmode_ = 4;  // re-solve with the lowered slack bound
  }
  return Next::solve_again;
}

// ---- finish

void QpStep::finish() noexcept {
  if (!column_in_) return;
  column_in_ = false;
  int64_t m = c_.m, mode = 2;
  QPSCAL(&m, c_.jac.data(), c_.yact.data(), c_.jcol.data(), c_.jrow.data(), c_.rscale.data(),
         &mode);
  int64_t ncon = c_.m + c_.nlb + c_.nub;
  VCZERO(&ncon, c_.alam.data());

  // Only the slack bound leaves the carried working set.
  int64_t& nws0 = QORQPW.NWS0;
  const int64_t k = kslack_ > 0 ? kslack_ : find_slack_bound();
  if (k > 0) {
    std::swap(c_.iact(k), c_.iact(nws0));
    std::swap(c_.icol(k), c_.icol(nws0));
    std::swap(c_.yact(k), c_.yact(nws0));
    --nws0;
  }
  // SQP numbering has no slack entries: the upper-bound numbers are one
  // lower, and the slack's lower bound has no counterpart.
  // A variable fixed by its equal bounds holds on the side its multiplier
  // gives: a negative one on the lower entry is the upper entry's.
  const int64_t slack_lower = c_.m + nlq_, fixed_end = c_.m + QORFIX.NFIX;
  int64_t nactp = 0;
  for (int64_t p = 1; p <= nws0; ++p) {
    const int64_t q = c_.iact(p);
    if (q == slack_lower || q == slack_bound_) continue;
    int64_t s = q > slack_lower ? q - 1 : q;
    double y = c_.yact(p);
    if (p <= fixed_end && s > c_.m && s <= c_.m + c_.nlb && y < 0.0) {
      const int64_t j = c_.ilb(s - c_.m);
      if (j >= 1 && j <= c_.n && c_.xlb(j) == c_.xub(j) && c_.iub(s - c_.m) == j) {
        s += c_.nlb;
        y = -y;
      }
    }
    c_.iactp(++nactp) = s;
    if (s >= 1 && s <= ncon) c_.alam(s) = y;
  }
  *c_.nactp = nactp;

  mode = 2;
  SHFTCN(&m, c_.jcol.data(), c_.jrow.data(), c_.jac.data(), &mode);
  double t1 = 0;
  QOR_CLOCK(&t1);
  *c_.tqp = t1 - t0_;
  QORTIM.TQPTOT += *c_.tqp;
}

void QpStep::run() {
  start();
  const int64_t need = c_.jrow(c_.m + 1) - 1 + c_.m;
  if (c_.ljac < need) {
    *c_.info = kInfoWorkSpace;
    *c_.tqp = 0;
    no_room_box(c_.ljac, need);
    return;
  }
  initial_working_set();
  choose_qp_mode();
  insert_slack_column();
  scale_rows();
  trust_region();
  step_bounds();
  slack_bounds();
  drop_bounds_left();
  solve_loop();
  finish();
}

}  // namespace

extern "C" QOR_API void QPSTEP(
    const int64_t* N, const int64_t* NQP, const int64_t* NU2, const int64_t* M, const double* X,
    double* D, const double* RADIUS, double* BL, double* BU, int64_t* ILB, int64_t* IUB,
    const int64_t* NLB, const int64_t* NUB, double* XMIN, double* XMAX, int64_t* NACTP,
    int64_t* IACTP, int64_t* IACT, int64_t* ICOL, const int64_t* IZ, double* ALAM, double* SDIR,
    double* YACT, double* GRAD, double* GOBJ, const double* RESID, double* JAC, int64_t* JCOL,
    int64_t* JROW, const int64_t* LJAC, const int64_t* LICN, const int64_t* IDH,
    const double* XSCALE, double* RSCALE, char* XDESC, const char* EDESC, char* BNDFLG,
    const double* ALPHA, const int64_t* /*LW*/, double* W, const int64_t* LIWQP, int64_t* IWQP,
    double* TLU, double* TQP, const int64_t* UNUSED1, const int64_t* UNUSED2, int64_t* INFO,
    const char* PRBTYP, const char* SPCTYP, const int64_t* IVUSR, const int64_t* IEUSR,
    const double* XLB, const double* XUB, const char* FIXFLG, double* BLORG,
    double* BUORG, int64_t* NEWACT, const int64_t* NCONN, int64_t XDESC_len, int64_t EDESC_len,
    int64_t BNDFLG_len, int64_t PRBTYP_len, int64_t SPCTYP_len, int64_t FIXFLG_len) noexcept {
  const Call c{.n = *N,
               .nqp = *NQP,
               .nu2 = *NU2,
               .m = *M,
               .nlb = *NLB,
               .nub = *NUB,
               .ljac = *LJAC,
               .idh = *IDH,
               .x = Vec<const double>(X),
               .d = Vec<double>(D),
               .radius = *RADIUS,
               .bl = Vec<double>(BL),
               .bu = Vec<double>(BU),
               .ilb = Vec<int64_t>(ILB),
               .iub = Vec<int64_t>(IUB),
               .xmin = Vec<double>(XMIN),
               .xmax = Vec<double>(XMAX),
               .nactp = NACTP,
               .iactp = Vec<int64_t>(IACTP),
               .iact = Vec<int64_t>(IACT),
               .icol = Vec<int64_t>(ICOL),
               .iz = Vec<const int64_t>(IZ),
               .alam = Vec<double>(ALAM),
               .sdir = Vec<double>(SDIR),
               .yact = Vec<double>(YACT),
               .grad = Vec<double>(GRAD),
               .gobj = Vec<double>(GOBJ),
               .resid = Vec<const double>(RESID),
               .jac = Vec<double>(JAC),
               .jcol = Vec<int64_t>(JCOL),
               .jrow = Vec<int64_t>(JROW),
               .licn = LICN,
               .xscale = Vec<const double>(XSCALE),
               .rscale = Vec<double>(RSCALE),
               .xdesc = TextArray(XDESC, XDESC_len),
               .bndflg = BNDFLG,
               .alpha = ALPHA,
               .w = Vec<double>(W),
               .liwqp = LIWQP,
               .iwqp = IWQP,
               .tlu = TLU,
               .tqp = TQP,
               .unused1 = UNUSED1,
               .unused2 = UNUSED2,
               .info = INFO,
               .prbtyp = CTextArray(PRBTYP, PRBTYP_len),
               .spctyp = CTextArray(SPCTYP, SPCTYP_len),
               .fixflg = CTextArray(FIXFLG, FIXFLG_len),
               .ivusr = Vec<const int64_t>(IVUSR),
               .ieusr = Vec<const int64_t>(IEUSR),
               .blorg = Vec<double>(BLORG),
               .buorg = Vec<double>(BUORG),
               .xlb = Vec<const double>(XLB),
               .xub = Vec<const double>(XUB),
               .newact = NEWACT,
               .nconn = NCONN,
               .xdesc_raw = XDESC,
               .edesc_raw = EDESC,
               .prbtyp_raw = PRBTYP,
               .spctyp_raw = SPCTYP,
               .fixflg_raw = FIXFLG,
               .xdesc_len = XDESC_len,
               .edesc_len = EDESC_len,
               .bndflg_len = BNDFLG_len,
               .prbtyp_len = PRBTYP_len,
               .spctyp_len = SPCTYP_len,
               .fixflg_len = FIXFLG_len};
  QpStep step(c);
  // A message that cannot be composed ends the step as a QP failure; the
  // finish still gives JAC back in its normal form.
  qor::guard(
      "QPSTEP", [&] { step.run(); },
      [&] {
        qor::msg::clear();
        step.finish();
        *INFO = kInfoQpFailure;
      });
}
