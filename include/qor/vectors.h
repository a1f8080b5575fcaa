/* QOR: kernels on dense vectors and on single rows of a row-compressed sparse
 * matrix (JROW: N+1 row starts, JCOL: column of each entry, JAC: its value;
 * row I holds the entries JROW(I) .. JROW(I+1)-1).  Sums run in increasing
 * index order, one term at a time, so results are reproducible term by term.
 */
#ifndef QOR_VECTORS_H
#define QOR_VECTORS_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* X(1..N) = 0. */
QOR_API void VCZERO(const int64_t* N, double* X) QOR_NOEXCEPT;
/* XMAX = max |X(i)|, IMAX = first index reaching it (0, 0 for N < 1 or X = 0). */
QOR_API void MAXNRM(const int64_t* N, const double* X, double* XMAX, int64_t* IMAX) QOR_NOEXCEPT;
/* With s = max(1, S) > 1: X = X/s for MODE 1, X = X*s otherwise. */
QOR_API void VECNRM(const int64_t* N, double* X, const double* S, const int64_t* MODE) QOR_NOEXCEPT;
/* Sum of X(i)*Y(i), i = 1..N, added from i = 1 upwards (0 for N < 1). */
QOR_API double DOTPRD(const int64_t* N, const double* X, const double* Y) QOR_NOEXCEPT;
/* Row I: MODE 1 R = sum JAC(j)*X(JCOL(j)); 2 sum JAC(j)**2; 3 max |JAC(j)|; else 0. */
QOR_API void COLVEC(const int64_t* N, const int64_t* I, const int64_t* JCOL, const int64_t* JROW,
                    const double* JAC, const double* X, double* R, const int64_t* MODE) QOR_NOEXCEPT;
/* X(1..N) = row I as a dense vector (a repeated column keeps its last value). */
QOR_API void GENCOL(const int64_t* N, const int64_t* I, const int64_t* JCOL, const int64_t* JROW,
                    const double* JAC, double* X) QOR_NOEXCEPT;
/* MODE 1: Y(1..M) = A X; MODE 2: X(1..N) = A^T Y (rows with Y(i) = 0 skipped). */
QOR_API void SPSMTX(const int64_t* N, const int64_t* M, const int64_t* JCOL, const int64_t* JROW,
                    const double* JAC, double* X, double* Y, const int64_t* MODE) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
