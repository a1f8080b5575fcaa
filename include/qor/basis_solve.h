/* QOR: solves with the current QP basis and column replacement.
 *
 * The current basis B satisfies B^T = B0^T E: B0 is the basis factorised last
 * by LUAFTS (row j the constraint IBSAV(j), columns the NQP variables) and E
 * the matrix of the LA05-type update factors (qor/linalg.h), reset to the
 * identity with each factorisation and given a new column j whenever a
 * constraint enters basis position j.  ICOL(i) is the signed basis position
 * of working-set entry i.  G is the status of the update factors (negative:
 * unusable); a G that is not a number counts as not negative.
 */
#ifndef QOR_BASIS_SOLVE_H
#define QOR_BASIS_SOLVE_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Solve with the current basis.  LMODE 2: B XSOL = RHS (RHS is overwritten),
 * XSOL by variable.  LMODE 1 (reduced gradient) and 3 (revision of the
 * independent bases): B^T XSOL = RHS, XSOL in working-set order with the
 * signs of ICOL; the update factors are applied only when NRIG > 0 or QPMODE
 * is 4.  No status argument: a failure gives its box and shows in INFO48(1)
 * (not 0) or G (negative).  Argument 3 is not read. */
QOR_API void LINSYS(const int64_t* NQP, const int64_t* LA, const void* UNUSED3, const int64_t* IRN,
                    const int64_t* KEEP, const double* A48, double* RHS, int64_t* IW48,
                    double* W48, const double* CNTL, const int64_t* ICNTL, const int64_t* JOBC,
                    double* ERR48, int64_t* INFO48, const int64_t* LMODE, double* XSOL,
                    const int64_t* IA, const int64_t* IND, int64_t* IP, const double* A05,
                    const int64_t* IW05, double* W05, double* G, const int64_t* NRIG,
                    const int64_t* QPMODE, const int64_t* ICOL, int64_t* IPERM) QOR_NOEXCEPT;

/* Add the bound constraint KADD (> M) to the working set by one column
 * replacement.  ANEW(NQP) must be zero on entry.  FLAG 0 replaced (NACT + 1,
 * IACT(NACT) = KADD, MCOL the working-set position the moved entry came
 * from), 1 numerically dependent, 2 singular replacement (nothing replaced;
 * MCOL the basis position of the pivot search, ANEW keeps its entry).  IFAIL
 * is set only to -151 (solve failure) or -152 (update storage too small).
 * Arguments 9 to 22 are LINSYS's 1 to 14, 24 to 30 its 17 to 23 and 34 to 37
 * its 24 to 27; 41 to 46 go to GETDSC for the messages.  Argument 11 is not
 * read. */
QOR_API void UPDTLU(const int64_t* M, const int64_t* MLR, const int64_t* ILB, const int64_t* IUB,
                    int64_t* NACT, const int64_t* KADD, int64_t* IACT, const int64_t* IBSAV,
                    const int64_t* NQP, const int64_t* LA, const void* UNUSED11,
                    const int64_t* IRN, const int64_t* KEEP, const double* A48, double* RHS,
                    int64_t* IW48, double* W48, const double* CNTL, const int64_t* ICNTL,
                    const int64_t* JOBC, double* ERR48, int64_t* INFO48, double* XSOL,
                    const int64_t* IA, int64_t* IND, int64_t* IP, double* A05, int64_t* IW05,
                    double* W05, double* G, const double* UPIV, double* ANEW,
                    const double* EPS10, const int64_t* NRIG, const int64_t* QPMODE,
                    int64_t* ICOL, int64_t* IPERM, int64_t* MCOL, int64_t* FLAG,
                    int64_t* IFAIL, const int64_t* NLB, const int64_t* NUB, const char* XDESC,
                    const char* EDESC, const int64_t* IVUSR, const int64_t* IEUSR,
                    int64_t XDESC_len, int64_t EDESC_len) QOR_NOEXCEPT;

/* X(i) := X(|ICOL(i)|) on entry, i = 1..N, in place along the cycles;
 * IPERM(N) is work.  When |ICOL(1..N)| is not a permutation of 1..N, X is
 * left as it is, IERR := -145 and a message goes to the solver report;
 * otherwise IERR is untouched. */
QOR_API void COLSRT(const int64_t* N, int64_t* IPERM, const int64_t* ICOL, double* X,
                    int64_t* IERR) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
