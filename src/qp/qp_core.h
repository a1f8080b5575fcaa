// What the files of the QP solver QORQPS share: the arguments of one call
// named once, the sections of the two work areas, the sizes derived at
// every call, and the stages of the algorithm with the functions that run
// them.  Each stage returns the stage that follows; a stage that returns to
// the caller sets IREVCM and the awaited request in the state and gives
// Stage::done.
#ifndef QOR_QP_QP_CORE_H
#define QOR_QP_QP_CORE_H

#include <cstdint>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qp/qp_state.h"
#include "qp/reduced_hessian.h"

namespace qor::qp {

// The arguments of QORQPS that the solver reads or writes.
struct QpArgs {
  const int64_t *NQP, *M, *NLQ, *NUQ;
  const double* JAC;
  const int64_t *JCOL, *JROW;
  double* GRAD;
  const double* QPVAL;
  const int64_t *NU2, *IDH;
  double* D;
  const double *XMIN, *XMAX;
  const int64_t *ILB, *IUB;
  double *SDIR, *YACT;
  int64_t* NACT;
  int64_t *IACT, *ICOL;
  char* BNDFLG;
  const char *XDESC, *EDESC;
  int64_t* IREVCM;
  const int64_t* ITER;
  const int64_t* LWQP;
  double* WQP;
  const int64_t* LIWQP;
  int64_t* IWQP;
  const int64_t* QPMODE;
  double* TLU;
  int64_t* INFO;
  const char *PRBTYP, *SPCTYP;
  const int64_t *IVUSR, *IEUSR;
  const double *X, *XSCALE, *RSCALE;
  int64_t BNDFLG_len, XDESC_len, EDESC_len, PRBTYP_len, SPCTYP_len;
};

// One call: the arguments, the derived sizes and the sections of the areas
// (pointers to element 1 of each; null while the areas were refused).
struct Qp {
  QpArgs a;
  int64_t nqp = 0, m = 0, nlq = 0, nuq = 0, nu2 = 0, idh = 0;
  int64_t mnfix = 0, ndof = 0, kpsi = 0;  // kpsi: the slack bound's number
  int64_t la = 0, ia = 0, lkeep = 0;
  int64_t qpmode = 2, iter = 0;
  double qptol = 0.0;
  bool areas = false;  // the sections below exist

  // Real area.
  double *w48 = nullptr, *a48 = nullptr, *wupd = nullptr, *aupd = nullptr;
  double *rownew = nullptr, *qprhs = nullptr, *qpt1 = nullptr, *pz = nullptr, *qpt2 = nullptr;
  // Integer area.
  int64_t *jcn48 = nullptr, *irn48 = nullptr, *keep48 = nullptr, *iw48 = nullptr;
  int64_t *indupd = nullptr, *ipupd = nullptr, *iwupd = nullptr, *icord = nullptr;
  int64_t* iactsv = nullptr;
  HzStore hz;

  // 1-based views.
  Vec<double> d() const { return Vec<double>(a.D); }
  Vec<double> grad() const { return Vec<double>(a.GRAD); }
  Vec<double> sdir() const { return Vec<double>(a.SDIR); }
  Vec<double> yact() const { return Vec<double>(a.YACT); }
  Vec<int64_t> iact() const { return Vec<int64_t>(a.IACT); }
  Vec<int64_t> icol() const { return Vec<int64_t>(a.ICOL); }
  Vec<double> vpz() const { return Vec<double>(pz); }
  int64_t& nact() const { return *a.NACT; }
  int64_t& info() const { return *a.INFO; }
  // The flag of bound constraint c (> M); a number outside the flags gives a
  // scratch character.
  char& flag(int64_t c) const;
  bool phase2() const { return state().ipsi > 0; }
};

// The stages of QORQPS.
enum class Stage {
  start,        // a new QP: the choice of factorisation
  restart,      // the restart point of the start
  multipliers,  // after request 3, or directly in the first phase
  count,        // the iteration count and its limits
  direction,    // the reduced direction
  drop_search,  // the drop rule and the decision
  search,       // the search direction
  to_minimum,   // after request 2: the step to the minimum
  ratio,        // the ratio test
  step,         // an unconstrained step
  after_step,   // after request 4: the reduced-Hessian update
  add,          // the blocking bound enters
  drop,         // a bound leaves
  exit,         // the exit sequence
  done,         // returned to the caller
};

// Stages (qp_iteration.cpp).
Stage multipliers(Qp& q);
Stage count_iteration(Qp& q);
Stage reduced_direction(Qp& q);
Stage drop_search(Qp& q);
Stage search_direction(Qp& q);
Stage to_minimum(Qp& q);
Stage ratio_test(Qp& q);
Stage unconstrained_step(Qp& q);
Stage after_step(Qp& q);
Stage add_bound(Qp& q);
Stage drop_bound(Qp& q);
// The relabelling of a singular basis, deferred to the exit sequence.
void relabel_singular_basis(Qp& q);

// Basis (qp_basis.cpp).
enum class Factorised { ok, restart, failed };
// The factorisation at the start of a QP (not for QP mode 4).
Factorised factorise_start(Qp& q);
// The update factors back to the identity (ICOL(k) = k).  false: the update
// storage is shorter than NQP; INFO is then -152 with its box.
bool reset_update_factors(Qp& q);
// A full analysis and factorisation of the current working set inside the
// QP, with the update factors reset.  false: INFO holds the failure.
bool refactorise_in_qp(Qp& q);
// refactorise_in_qp with its console line, the slack bound moved to
// position NACT first (the refactorisation of a QP after its updates).
bool recompute_factors(Qp& q);
// Solve with the current basis: mode 1 QPRHS -> YACT (working-set order),
// mode 2 QPRHS -> SDIR (by variable).  false: INFO holds a failure of the
// recovery from unusable update factors.
bool basis_solve(Qp& q, int64_t mode);
// The add of bound IADD by a line replacement.
enum class Added { ok, singular, failed };
Added add_by_update(Qp& q);

// The iteration limit of a QP for the QP Iteration Parameter `qpitpa`
// (NaN read as its default 10), NDOF degrees of freedom and the SQP
// iteration `iter`: round(qpitpa*ndof) for a setting of 10 or more (and for
// iter < 0, the value set at every call); below 10 the ramp from qpitpa on
// the first QP to 10 from the tenth SQP iteration on, or |qpitpa| for a
// setting of 0 or below, plus 1.  Halves round away from zero; the result
// lies in [0, INT64_MAX/2 + 1].
int64_t iteration_limit(double qpitpa, int64_t ndof, int64_t iter);

// Messages (qorqps.cpp): QPOUT in mode `mode` on the QP's arrays (the
// reduced direction is null while the areas were refused), and the box of a
// QP without a feasible point.
void qp_report(Qp& q, int64_t mode);
void no_feasible_point_box();

// Consecutive lines of the message buffer from line 1, for the messages
// that are no box.
class Lines {
 public:
  Text next();
  void blank() { next(); }
  // `s` from column indent + 1.
  void put(int64_t indent, CText s);
  fmt::Line line();
  void send(CText channels);

 private:
  int64_t n_ = 0;
};

}  // namespace qor::qp

#endif
