/* QOR: the set-up of a problem at each fresh start of a solve: the variables
 * fixed in the solution case, the degrees of freedom, the bound lists, the
 * initial point against the bounds, and the feasibility slacks of soft
 * bounds.
 *
 * Solver arrays (X, XLB, XUB, BL, BU, ILB, IUB, BNDTYP, STEPB, FIXFLG, IZ)
 * are indexed by solver position 1..N; the host's letters PRBTYP, SPCTYP and
 * descriptions XDESC by the host number IVUSR(j) of solver variable j.
 * Every variable has one lower and one upper bound entry (NLB = NUB = N);
 * lower entry i is constraint M+i, upper entry i constraint M+NLB+i.
 *
 * The solve entry runs, in this order: QOR_CHKNDF, QOR_CHKBND, QOR_RLXBND,
 * QOR_SETSPC, QOR_SETBND.  The fixed count NFIX and the square-problem flag
 * NODOF they set are kept for the solve.
 *
 * Bound types (BNDTYP): D host bounds; S bounds within the step bound STEPB
 * of the point; T as S, a feasibility type whose bound may follow the point
 * through a slack; F host bounds, a feasibility type; L lower bound only;
 * U upper bound only; R as S widened by the Relative Bound Tolerance; N no
 * bound.  A bound beyond 0.9 times the Infinite Bound counts as infinite.
 */
#ifndef QOR_PROBLEM_SETUP_H
#define QOR_PROBLEM_SETUP_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Marks in FIXFLG ("*", else blank) the variables that the solution case
 * ICASE (0 RECONCILE, 1 OPTIMIZE, 2 PARAMETER, 3 SIMULATE) fixes, counts them
 * in NFIX and sets NODOF (1 when N-M-NFIX = 0).  A first letter other than B
 * with bound type N, L or U, or more fixed variables than N-M, writes an
 * error box and sets IERR to -1 (NODOF then keeps its value when the count
 * is at fault); otherwise IERR is left as passed. */
QOR_API void QOR_CHKNDF(const int64_t* N, const int64_t* M, const char* BNDTYP,
                        const char* PRBTYP, const char* SPCTYP, const double* STEPB,
                        char* FIXFLG, const int64_t* ICASE, int64_t* IERR, const int64_t* IVUSR,
                        int64_t BNDTYP_len, int64_t PRBTYP_len, int64_t SPCTYP_len,
                        int64_t FIXFLG_len) QOR_NOEXCEPT;

/* The initial non-basic list IZ (room for N entries): the negated positions
 * of the variables the case fixes by their first letter, then, while fewer
 * than N-M, those its second letter declares free.  A count other than N-M
 * writes the mismatch box and sets IERR to -1; otherwise IERR is left as
 * passed. */
QOR_API void QOR_SETSPC(const int64_t* N, const int64_t* M, const char* PRBTYP,
                        const char* SPCTYP, int64_t* IZ, const int64_t* ICASE, int64_t* IERR,
                        const int64_t* IVUSR, int64_t PRBTYP_len, int64_t SPCTYP_len) QOR_NOEXCEPT;

/* The initial point against the bounds.  A value outside a bound of a
 * variable that is not fixed is moved onto it (silently when the relative
 * violation is 1e-10 or less), or, for bound type F or T with a soft bound,
 * the bound is loosened to the value through a feasibility slack.  NMOVED is
 * the larger of the counts moved to lower and to upper bounds; a move sets
 * IWARM to 0.  With NODOF 1 nothing is checked or written.  Messages go to
 * STD and ACT. */
QOR_API void QOR_CHKBND(const int64_t* NLB, const int64_t* NUB, const char* BNDTYP, char* PRBTYP,
                        char* SPCTYP, const int64_t* ILB, const int64_t* IUB, double* X,
                        double* BL, double* BU, const char* XDESC, char* FIXFLG,
                        const int64_t* NODOF, int64_t* IWARM, const int64_t* IVUSR,
                        int64_t* NMOVED, int64_t BNDTYP_len, int64_t PRBTYP_len,
                        int64_t SPCTYP_len, int64_t XDESC_len, int64_t FIXFLG_len) QOR_NOEXCEPT;

/* Opens both bounds of every fixed variable (-1e20, +1e20).  On a square
 * problem (NODOF 1 in the fixed-variable data) it opens every bound, writes
 * a notice to OUT and sets the Trust Region Radius to 1e20.  That radius
 * stays for the rest of the process until a settings source gives it again:
 * a host that solves problems with degrees of freedom after a square one
 * reads the problem-parameter file (PPDFIL) for each problem, or sets the
 * radius itself. */
QOR_API void QOR_RLXBND(const int64_t* NLB, const int64_t* NUB, const int64_t* ILB,
                        const int64_t* IUB, double* BL, double* BU, const char* FIXFLG,
                        int64_t FIXFLG_len) QOR_NOEXCEPT;

/* Closes both bounds of every fixed variable onto its value and turns the
 * list IZ of QOR_SETSPC into active bound constraints: first the lower
 * bounds of the fixed variables (NFIX of them), then, when ISTART is below
 * 3, the lower (else upper) bounds of the free variables.  Recounts NFIX and
 * NODOF; more fixed variables than N-M writes the count box and sets IERR to
 * -1, otherwise IERR is left as passed. */
QOR_API void QOR_SETBND(const int64_t* N, const int64_t* M, const int64_t* NLB,
                        const int64_t* NUB, const int64_t* ILB, const int64_t* IUB,
                        const double* X, double* BL, double* BU, int64_t* IZ, const char* FIXFLG,
                        const int64_t* ISTART, int64_t* IERR, int64_t FIXFLG_len) QOR_NOEXCEPT;

/* IL: the first lower entry of variable J, IU the first upper entry; 0 where
 * there is none. */
QOR_API void QOR_BNDIDX(const int64_t* NLB, const int64_t* NUB, const int64_t* ILB,
                        const int64_t* IUB, const int64_t* J, int64_t* IL,
                        int64_t* IU) QOR_NOEXCEPT;

/* The effective lower (upper) bound of solver variable J for the active-set
 * start, in internal units, and FOUND 1 when the variable has one and it is
 * finite in display units (converted as QOR_XSCVQL does when ISW is 1).
 * BNDTYP, X, XLB (XUB) and STEPB are read at the solver position J; IVUSR is
 * not read.  NSLK above 0 lets a type-T bound follow a point beyond it by
 * one step bound. */
QOR_API void QOR_GETLOWER(const int64_t* J, const int64_t* IVUSR, const char* BNDTYP,
                          const double* X, const double* XLB, const double* STEPB,
                          const double* UOMFAC, const int64_t* IUOM, const int64_t* NSLK,
                          const int64_t* ISW, int64_t* FOUND, double* BLOW, const int64_t* IUOMT,
                          int64_t BNDTYP_len) QOR_NOEXCEPT;
QOR_API void QOR_GETUPPER(const int64_t* J, const int64_t* IVUSR, const char* BNDTYP,
                          const double* X, const double* XUB, const double* STEPB,
                          const double* UOMFAC, const int64_t* IUOM, const int64_t* NSLK,
                          const int64_t* ISW, int64_t* FOUND, double* BUP, const int64_t* IUOMT,
                          int64_t BNDTYP_len) QOR_NOEXCEPT;

/* Feasibility slacks.  The soft-bound table (targets, coefficients, weights,
 * variables ISLK, positive while active, and the count NSLK) is filled by no
 * routine of the library.  The slack unit is the last unit of the problem:
 * its 3 NSLK variables, the last of the problem, are the copies x(k) of the
 * soft-bounded variables, the positive slacks s+(k) = variable N-2 NSLK+k and
 * the negative slacks s-(k) = variable N-NSLK+k.  A count outside
 * 0..min(1500, N/3) is read as 0: no slack is used, and QOR_CHKBND says so. */

/* K: the first k in 1..NSLK with |ISLK(k)| = J; 0 when there is none. */
QOR_API void QOR_SLKIDX(const int64_t* NSLK, const int64_t* ISLK, const int64_t* J,
                        int64_t* K) QOR_NOEXCEPT;

/* The slack unit's residuals RU(k) = XU(k) - target(k) - XU(NSLK+k) +
 * XU(2 NSLK+k), k = 1..NSLK; XU holds the unit's variables in the order
 * above.  NVU and NEU are not read. */
QOR_API void FSBMDL(const int64_t* NVU, const int64_t* NEU, const double* XU,
                    double* RU) QOR_NOEXCEPT;

/* PEN: the penalty of the active soft bounds at X, weight times coefficient
 * times slack summed over both slacks.  ICALL is not read. */
QOR_API void SLKOBJ(const int64_t* N, const double* X, double* PEN,
                    const int64_t* ICALL) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
