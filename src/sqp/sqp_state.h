// The state the SQP layer keeps between calls, in one place.  Each part of
// the layer has its own member; everything else lives in the declared blocks
// of src/common and in the caller's arrays.
//
// The state has constant initialisation and a trivial destructor, so it is
// valid for the whole process.  reset_state() takes it back to how the
// process starts (tests).
#ifndef QOR_SQP_SQP_STATE_H
#define QOR_SQP_SQP_STATE_H

#include <cstdint>

#include "common/qorpar.h"
#include "qor/qp.h"

namespace qor::sqp {

// The QP solver as QPSTEP calls it.
using QpSolver = decltype(&QORQPS);

// QPSTEP between its calls.  The counts belong to one solve: iteration 0
// sets them to zero.
struct QpStepState {
  QpSolver solver = &QORQPS;  // the QP that QPSTEP drives (tests put a stand-in here)
  int64_t retries = 0;        // re-solves with a lowered slack bound that stayed infeasible,
                              // counted until a QP ends feasible
  int64_t relaxations = 0;    // micro-infeasibility relaxations of this solve
  bool bounds_saved = false;  // BLORG and BUORG hold the bounds of this solve
};

// The advanced convergence test (ADVCNV).
struct AdvancedConvergenceState {
  int64_t advmet = 0;  // 1 once a criterion has been met in this run
};

// The cut of the driver's work arrays, 1-based positions in W and IW.
// Every variable-sized block of W has N+1 places (room for the QP slack).
struct WorkPartition {
  int64_t np1 = 0;   // N + 1
  int64_t ncon = 0;  // M + NLB + NUB
  // W
  int64_t lxscal = 0, lxbest = 0, lglold = 0, lglnew = 0, lydif = 0, lbd = 0, lgrad = 0,
          lxold = 0, lhdiag = 0, ld = 0;            // N+1 each
  int64_t lreswk = 0, lresold = 0, lresbst = 0, ldres = 0, lpenwt = 0;  // NCON each
  int64_t lrhoy = 0, lrhob = 0;                     // NU1 each
  int64_t lymat = 0, lbsmat = 0;                    // N*NU1 each
  int64_t lqpw = 0, nqpw = 0;                       // the QP's real area
  int64_t lw_need = 0;                              // LQPW + NQPW
  // IW
  int64_t liactp = 0, liact = 0, licol = 0;         // N+1 each
  int64_t lqpiw = 0, nqpiw = 0;                     // the QP's integer area
  int64_t liw_need = 0;                             // LQPIW + NQPIW
};

// The SQP driver QORSQP between its calls.
struct Driver {
  // What the next call resumes: the request last returned.
  enum class Step : int64_t {
    none,              // no solve in progress: any call starts one
    first_evaluation,  // -10 or -15 returned: resume with 2
    iteration,         // at the start of an iteration: resume with 3
    new_derivatives,   // -20 returned: resume with 4
    trial_point,       // -25 returned: resume with 5
    hessian_diagonal,  // -30 returned: resume with 6
  };
  Step step = Step::none;
  int64_t exe = 0;   // 1 under the host's executive
  WorkPartition part{};
  int64_t licn = 0;  // LU work length taken at the fresh start, for the QP
  int64_t njac = 1;  // Jacobian Calculation Frequency, at least 1
  int64_t nextj = 0, newjac = 0;  // schedule of new derivatives
  bool sngone = false;            // the singular-basis cancellation has been used
  // GLNEW was formed in this iteration, with the derivatives at its accepted
  // point (the QP step uses that block for its upper step bounds).
  bool glnew_fresh = false;
  // The derivatives are those of an earlier point: a step was accepted in
  // an iteration without new derivatives.
  bool derivatives_stale = false;
  // A unit kept approximate Jacobian rows (Jacobian mode 0) at the last
  // request of derivatives; the next request asks every unit for its rows.
  bool partial_derivatives = false;
  bool complete_derivatives = false;
  // The pair store rolls when full (pair_store.h); its pairs dropped so far
  // in this solve; this iteration's pair waits for a new start diagonal;
  // the next store empties the store (a singular basis).
  bool rolling = false;
  int64_t rolls = 0;
  bool pair_waits = false;
  bool empty_store = false;
  // Largest magnitude of the (scaled) objective gradient at iteration 0.
  double start_gradient = 1.0;
  // Iterations in a row whose QP step did not move the point.
  int64_t still_steps = 0;
  int64_t itbest = 0;             // watchdog's iteration mark
  int64_t nxtrpt = 0;             // iteration of the next progress report
  int64_t lsvar = 0;              // line-search variant
  double gtd = 0, objm = 0, dbd = 0, ys = 0;
  double merit = 0, objusr = 0, merbas = 0, merlst = 0;
  double tlu = 0, tqp = 0;        // LU seconds, seconds of the last QP step
  // The active-set start.
  int64_t nactb = 0, ncand = 0, newact = 0;
  int64_t start_ierr = 0;         // error word of the start
  int64_t nocand = 0;             // candidate-list switch (false)
  int64_t spare = 0;
  // Words passed through the QP step that nothing reads.
  int64_t qpstep_word1 = 0, qpstep_word2 = 0;
  // The Jacobian data file: its read count and mode word.
  int64_t njread = 0, jmode = 0;
  // JAC was divided back into host units after this solve (the Jacobian
  // data file does so): a warm start must scale it again.
  bool jac_unscaled = false;
};

// The filter store of the line search: `count` pairs in two arrays of
// `capacity` reals, taken from the heap (the only arrays the layer
// allocates) and given back by release().
struct FilterStore {
  double* theta = nullptr;
  double* phi = nullptr;
  int64_t capacity = 0;
  int64_t count = 0;
  void release() noexcept {
    delete[] theta;
    delete[] phi;
    theta = phi = nullptr;
    capacity = count = 0;
  }
};

// The line search QORLSS between its calls.
struct LineSearch {
  // What the next call resumes.
  enum class Step : int64_t {
    none,         // no trial outstanding: a call starts a line search
    trial_point,  // -25 returned: a call with IFLAG 5 takes the trial back
  };
  Step step = Step::none;
  int64_t mode = 0;    // LineSearchMode of the iteration
  int64_t exe = 0;     // 1 under the host's executive
  char cctl = '+';     // control character of the progress lines
  bool nan = false;    // the step length was not a number
  double fusr = 0;     // objective in the user's sense (printed)
  // Penalty factors: current, proposed for the next iteration, smallest
  // giving descent, aggressive-mode improvement.
  double gamcur = 0, gamnxt = 0, gamdsc = 0, gamimp = 0;
  // Objective, weighted constraint sum and merit at the base point and at
  // the reference point; the sum and the predicted merit of the last trial.
  double f0 = 0, csum0 = 0, phi0 = 0;
  double fbest = 0, csumb = 0, phibst = 0;
  double csum = 0, phiprd = 0;
  double dphi = 0, dphirq = 0;  // the test of the last trial: its two sides
  int64_t ntry = 0, nwatch = 0, ntrmax = 0;
  double decfrc = 0, cutmin = 0;
  double ratall = 0;   // overall nonlinearity ratio of the last trial
  int64_t iworst = 0;  // its worst unit
  // Per-unit weighted constraint sums at the last point and the base point.
  double wmod[NU + 1] = {};
  double wmod0[NU + 1] = {};
  // The filter: violation and slope at the base point, violation of the
  // trial, the last verdict, the store.
  double theta0 = 0, theta = 0, gtdf = 0;
  int64_t irej = 0;
  FilterStore filter{};
};

// The step control QORSTP between its calls.  The weights live in the
// caller's PENWT; the rest of what lasts from one iteration to the next is
// here: the reference point's merit terms, the watchdog and the conservative
// period, the last overall ratio for the next progress line.
struct StepControl {
  // What the next call resumes.
  enum class Step : int64_t {
    none,         // no trial outstanding: a call starts a step control
    trial_point,  // -25 returned: a call with IFLAG 5 takes the trial back
  };
  Step step = Step::none;
  // The parameters of the iteration (STPMOD).
  int64_t nwatch = 0, icons = 0, icnsrv = 0, ntrmax = 0, nwin = 0, nback = 0;
  double finc = 0, fmax = 0, thresh = 0, cutmin = 0, epsf = 0;
  int64_t ncon = 0;
  bool first_cut = true;  // the first shortened trial has not been reported
  bool nan = false;       // a trial point was not a number
  // Weighted constraint term of the current point; objective, that term and
  // the Lagrangian at the base point; the reference point's terms; the
  // watchdog's target.
  double csumw = 0;
  double f0 = 0, csumw0 = 0, lag0 = 0;
  double fbest = 0, csumwb = 0, phibst = 0;
  double ftgt = 0, ctgt = 0;
  // The last trial: its linear prediction of the weighted term, the
  // predicted change of that term, the overall ratio and the worst unit.
  double cprd = 0, cdec = 0;
  double ratall = 0;
  int64_t iworst = 1;
  int64_t ntry = 0;
  // Per-unit weighted actual and predicted changes of the last trial.
  double wact[NU + 1] = {};
  double wprd[NU + 1] = {};
};

// The steps of the quasi-Newton pairs (pair_store.h): N x NU1 reals from
// the heap, given back by release(); `known` pairs have their step here.
struct StepStore {
  double* s = nullptr;
  int64_t n = 0, capacity = 0, known = 0;
  void release() noexcept {
    delete[] s;
    s = nullptr;
    n = capacity = known = 0;
  }
};

struct SqpState {
  int64_t unused = 0;  // parts add their members here
  StepStore steps;
  AdvancedConvergenceState advcnv;
  Driver driver{};
  QpStepState qpstep;
  LineSearch line_search{};
  StepControl step_control{};
};

SqpState& state() noexcept;

// Back to the state at the start of the process.
void reset_state() noexcept;

}  // namespace qor::sqp

#endif
