// What the files of the solve entry QOR_ZVKINT share: its arguments as one
// record, the checks of every call and of a fresh start, the fresh start
// itself, and the request loop with the mapping of the driver's result to
// the host's status.
//
//   qor_zvkint.cpp        the entry: checks of every call, fresh start or resume
//   zvkint_checks.cpp     the refusals of a problem the host hands over
//   zvkint_setup.cpp      the fresh start, up to the first call of the driver
//   zvkint_requests.cpp   the requests to the host, the end of a solve
#ifndef QOR_HOST_ZVKINT_H
#define QOR_HOST_ZVKINT_H

#include <cstdint>

#include "host/host_state.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "runtime/message.h"

namespace qor::host::zvkint {

// The 47 arguments of QOR_ZVKINT and the two text lengths it uses.
struct Args {
  const int64_t *N, *M, *NZ, *NOBJ, *ICASE;
  int64_t* IWARM;
  double* X;
  const double *XLB, *XUB;
  const int64_t* IOBJ;
  double *FOBJ, *GOBJ, *HOBJ;
  int64_t *JCOL, *JROW;
  double *RESID, *JAC;
  char *PRBTYP, *SPCTYP;
  const int64_t *IVUSR, *IEUSR;
  const char *XDESC, *EDESC, *XNAME, *DIRNAM;
  const int64_t *NMOD, *NVARU, *NEQU, *IVPTR, *IEPTR, *IJPTR;
  const char* UNAME;
  const int64_t *LIW, *LRW, *LCW;
  int64_t* IW;
  double* RW;
  char* CW;
  const int64_t* IPARM;
  const double *RPARM, *UOMFAC;
  const int64_t* IUOM;
  int64_t *IREQ, *IRQSTP, *INFO;
  const int64_t* IUOMT;
  const char* SHRDIR;
  int64_t DIRNAM_len, SHRDIR_len;
};

// Fixed element lengths of the host's texts.
inline constexpr int64_t kXdescLen = 30, kEdescLen = 65, kXnameLen = 65, kUnameLen = 32;
// Characters of the problem path that are used.
inline constexpr int64_t kPathLen = 255;

// Host status codes.
inline constexpr int64_t kPending = 1, kSolved = 0, kInputError = -9, kUntrapped = -99;
inline constexpr int64_t kForceFreshStart = 20, kFreshStartTaken = 10;

// Request codes of the host.
inline constexpr int64_t kResiduals = 1, kJacobian = 9, kObjective = 11, kGradient = 12,
                         kHessian = 13, kFinished = 7;

// The checks of every call (more units than the tables hold, no variables,
// no equations): false after the refusal's box, with INFO -9 and nothing
// else touched.
bool entry_checks(const Args& a);

// The check of a resumed call: the sizes are those of the solve waiting for
// its answer.  False after the refusal's box, with INFO -9.
bool resume_checks(const Args& a, const SolveState& s);

// The checks of the problem at a fresh start, before anything is kept: the
// sizes, the row starts and column indices of the Jacobian pattern, the
// objective variables, the host numbers, the problem path, the bounds and
// the number of units.  False after the refusal's box.
bool problem_checks(const Args& a);

// The values the host delivered at the first evaluation: every residual
// RESID(1..M), every Jacobian value JAC(1..NZ) a finite number.  False
// after the box naming the equation (and the variable) of the first one
// that is not, with INFO -9.
bool start_residuals_finite(const Args& a);
bool start_jacobian_finite(const Args& a);

// Steps of a fresh start up to the first call of the driver.  False when the
// solve ended (refused workspaces or a failed set-up), INFO then set.
bool fresh_start(const Args& a);

// Hand the host the next request of the driver, or call the driver again
// once the host has answered them all, until a request is pending or the
// solve ends.  `after_driver` when the driver has just returned.
void serve(const Args& a, bool after_driver);

// Call the driver with the state's request code, then serve its answer.
void call_driver(const Args& a);

// The host's status for the driver's result: the status table, STAT of
// QORHST and the driver's INFO; `info` when nothing in the table matches.
int64_t mapped_status(int64_t stat, int64_t sqp_status, int64_t info) noexcept;

// GOBJ(j) := GOBJ(j) XSCALE(j) for the objective variables, in the host's
// array.
void scale_gradient(const Args& a, const SolveState& s);

// The start value of the quasi-Newton diagonal for the search mode, and the
// diagonal itself from it, the objective's Hessian diagonal and the scale
// factors.
double hessian_start(int64_t search_mode, double hesval) noexcept;
void build_hdiag(const Args& a, SolveState& s);

// End the solve with status `info` (no solve in progress afterwards).
void end_solve(const Args& a, int64_t info);

// The ERROR box of the entry: a 52-column frame after 15 blanks, the
// texts carrying their own leading blanks.
msg::Box error_box();

}  // namespace qor::host::zvkint

#endif
