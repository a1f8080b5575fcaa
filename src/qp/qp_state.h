// The state the QP layer keeps between calls, in one place: where QORQPS
// stands in its reverse-communication exchange (a step code, never flags),
// the switches and counters of the QP in progress and of the last one, the
// controls and information of the factorisation, the dependency lists of the
// last analysis and the counters of the reduced inverse Hessian.  Everything
// else lives in the caller's arrays, in the two QP work areas and in the
// declared blocks of src/common (QPCNTS, LSOLVD, QORLUW, QORPRT ...).
//
// The state has constant initialisation and a trivial destructor, so it is
// valid for the whole process.  reset_state() takes it back to how the
// process starts (tests).
#ifndef QOR_QP_QP_STATE_H
#define QOR_QP_QP_STATE_H

#include <cstdint>

#include "qp/reduced_hessian.h"

namespace qor::qp {

// The request QORQPS returned with and waits to be answered; `none` when no
// QP is in progress (a 2, 3 or 4 then starts a new QP, like any other code).
enum class Awaiting : int8_t {
  none,
  product,        // IREVCM 2: B*SDIR, resume at the step to the minimum
  gradient,       // IREVCM 3: the gradient, resume at the multiplier solve
  step_gradient,  // IREVCM 4: the gradient after an unconstrained step
};

inline constexpr int64_t kMaxDep = 100;  // room of each dependency list

struct QpState {
  Awaiting awaiting = Awaiting::none;  // also the "QP in progress" flag

  // Basis.
  bool refac = true;             // the next factorisation is a full analysis
  bool updated_factors = false;  // the update factors are not the identity
  int64_t jobf = 1;              // factorise job (LU Factorization Speed at ITER 0)
  int64_t jobc = 1;              // solve job (2: with backward errors)
  int64_t ne = 0;                // entries of the basis matrix
  int64_t nluupd = 0;            // line replacements since the last factorisation
  int64_t nrefac = 0;            // refactorisations inside this QP (their message count)
  int64_t lustat = 0;            // status of the LU data file
  double grow = 1.0;             // status of the update factors
  double cntl[10] = {};
  int64_t icntl[20] = {};
  int64_t info48[20] = {};
  double rinfo[10] = {};
  double err48[4] = {};       // backward errors of the last direction solve
  bool controls_set = false;  // QOR_SETLUP has run in this process

  // Dependencies of the last analysis.
  int64_t ndep = 0;
  int64_t depvar[kMaxDep] = {};
  int64_t depind[kMaxDep] = {};
  int64_t depeqn[kMaxDep] = {};

  // Counters of the QP.
  int64_t itmax = 0;
  int64_t phase1_work = 0;    // the finite bounds of the QP's variables (see first_phase_work)
  int64_t ipsi = 0;           // position of the slack bound in the working set, 0 when absent
  int64_t nnoadd = 0;         // consecutive unconstrained steps
  int64_t end_nact = 0;       // NACT at the end of the last QP (the positions a re-solve frees)
  bool have_factors = false;  // a basis has been factorised in this process
  bool analyse_kept_list = false;  // the kept list's refactorisation passed its threshold
  HzCounters hz;

  // Scalars of the iteration.
  double znrm = 0.0;    // max |PZ| over the free positions
  double snrm = 0.0;    // max |SDIR| (carried into the next QP)
  double gnrm = 0.0;    // max |GRAD| of the last drop test that found nothing
  double ymin = 0.0;    // most negative multiplier
  double stplen = 0.0;  // step to the minimum, then the step taken
  double to_min = 0.0;  // step to the minimum along SDIR from where it was computed
  double beta = 0.0;    // step to the nearest bound
  double taken = 0.0;   // part of `to_min` already taken by steps along this SDIR
  double sscale = 1.0;  // the factor SDIR and GRAD are divided by around request 2
  int64_t idrop = 0;
  int64_t jpos = 0;
  int64_t iadd = 0;
  int64_t jbig = 0;               // first index of the largest |SDIR|
  int64_t dropped = 0;            // the bound dropped in this iteration, 0 for none
  int64_t change = 0;             // last change of the working set: 1 update, 2 relabel, 3 step
  bool relabel_deferred = false;  // a singular basis to be relabelled at the exit
  // The objective's scale in the second phase (at most 1, set by the caller
  // for each QP, objective_scale.h): a pair of the reduced Hessian whose
  // curvature s'y is below 1e-10 times it ends the QP.
  double objective_scale = 1.0;
  // The largest reduced gradient the caller's convergence test accepts (0:
  // none; objective_scale.h): a small step short of it goes on.
  double stationarity_target = 0.0;
  // The QP ended at the iteration limit of its first phase (INFO is then
  // -QPITER, which a caller cannot tell from the other codes by value).
  bool phase1_limit = false;
};

QpState& state() noexcept;

// Back to the state at the start of the process.
void reset_state() noexcept;

}  // namespace qor::qp

#endif
