/* QOR: factorisation of the QP basis and the LU data file.
 *
 * The basis of the QP has order NQP; entry i of a basis list says what row i
 * is: a constraint number k of 1..M is the Jacobian row of equation k, M+1..
 * MLR the lower bound k-M (+1 on variable ILB(k-M)), above MLR the upper
 * bound k-MLR (-1 on IUB(k-MLR)), 0 or below a unit row (+1) on variable |k|.
 * The basis is assembled as NE triplets (IRN row = basis position, JCN
 * column = variable, A48 value) in arrays of capacity LA and factorised by
 * the sparse layer of qor/sparse.h.  Logicals are int64 -1/0 tested on the
 * low bit.
 */
#ifndef QOR_BASIS_H
#define QOR_BASIS_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Factorise the basis list IACT: with LANAL true (or after a fallback)
 * analyse the pattern afresh (IBSAV := IACT, LANAL := true), otherwise
 * refactorise the values of the list IBSAV of the last analysis with job
 * JOBF (1 normal, 2 fast).  Prints the statistics at LU print level 1,
 * writes the matrix dump, applies the Singularity Handling Level, runs the
 * dependency analysis of a rank-deficient basis and saves the LU data file
 * when ISAVE is 1.  IFAIL is left as passed on success and set to -33, -111,
 * -112, -115, -116, -125, -126 or -135 on a failure.  NACT, ITER and IEUSR
 * are not read; PRBTYP, SPCTYP, XDESC, EDESC, IVUSR, X, XSCALE and the three
 * lists IDEPV, IDEPO, IDEPE (MXDEP each) go to the dependency analysis. */
QOR_API void LUAFTS(const int64_t* NQP, const int64_t* M, const int64_t* MLR, const int64_t* ILB,
                    const int64_t* IUB, const int64_t* NACT, const int64_t* IACT, int64_t* IBSAV,
                    const int64_t* LA, int64_t* NE, const int64_t* JCOL, const int64_t* JROW,
                    const double* JAC, const int64_t* LKEEP, int64_t* JCN, int64_t* IRN,
                    double* A48, int64_t* KEEP, int64_t* IW48, double* W48, const int64_t* JOBF,
                    const double* CNTL, int64_t* ICNTL, int64_t* INFO48, double* RINFO,
                    const int64_t* ISAVE, int64_t* LUSTAT, int64_t* IFAIL, int64_t* LANAL,
                    const int64_t* ITER, const char* PRBTYP, const char* SPCTYP,
                    const char* XDESC, const char* EDESC, const int64_t* IVUSR,
                    const int64_t* IEUSR, const double* X, const double* XSCALE, int64_t* NDEP,
                    int64_t* IDEPV, int64_t* IDEPO, int64_t* IDEPE, const int64_t* MXDEP,
                    int64_t PRBTYP_len, int64_t SPCTYP_len, int64_t XDESC_len,
                    int64_t EDESC_len) QOR_NOEXCEPT;

/* Assemble the triplets of the basis list IACT(NQP); NE receives their
 * number.  Only the entries 1..LA are stored, so NE > LA tells the space
 * needed. */
QOR_API void SETTSA(const int64_t* NQP, const int64_t* M, int64_t* NE, const int64_t* MLR,
                    const int64_t* LA, const int64_t* IACT, const int64_t* ILB,
                    const int64_t* IUB, const int64_t* JCOL, const int64_t* JROW,
                    const double* JAC, int64_t* JCN, int64_t* IRN, double* A48) QOR_NOEXCEPT;

/* Refill the values A48 of the triplets of IBSAV in the pattern SETTSA
 * built (entries beyond LA are counted, not stored).  NE becomes the new
 * count; when it differs from NE on entry IFAIL := -1 and a warning goes to
 * the solver report, otherwise IFAIL is untouched. */
QOR_API void SETTSB(const int64_t* NQP, const int64_t* M, int64_t* NE, const int64_t* MLR,
                    const int64_t* LA, const int64_t* IBSAV, const int64_t* JROW,
                    const double* JAC, double* A48, int64_t* IFAIL) QOR_NOEXCEPT;

/* DST(i) := SRC(i), i = 1..N; nothing when N < 1. */
QOR_API void SAVSET(const int64_t* N, int64_t* DST, const int64_t* SRC) QOR_NOEXCEPT;

/* The factorisation controls CNTL(10), ICNTL(20) from the settings. */
QOR_API void QOR_SETLUP(int64_t* ICNTL, double* CNTL) QOR_NOEXCEPT;

/* The LU data file <problem path>.plu (solution case 0) or .olu, lower
 * case: MODE 1 writes NQP, LA, 16 reserved bytes, KEEP(LKEEP), IRN(LA) and
 * LIST(NQP) as one unformatted record; MODE 0 reads them back.  LUSTAT 1
 * success, -1 the file could not be opened or written (a partial file is
 * removed), -13 a read failure, a file for other sizes or one whose KEEP is
 * not a valid analysis of this library, or another MODE. */
QOR_API void LUDFIL(const int64_t* NQP, const int64_t* LKEEP, const int64_t* LA, int64_t* IRN,
                    int64_t* KEEP, int64_t* LIST, const int64_t* MODE,
                    int64_t* LUSTAT) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
