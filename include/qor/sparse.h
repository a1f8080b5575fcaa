/* QOR: the sparse-matrix layer.
 *
 * MA48ID / MA48ADI / MA48BDI / MA48CDI: controls, analysis, factorisation and
 * solves of a square sparse matrix given as NE triplets, the analysis and
 * the factors kept in the caller's A, IRN and KEEP (10*N+7 words), but for
 * factors that outgrow LA, which the layer holds itself; W and IW are
 * scratch.  MC21AD: maximum transversal of a row-wise pattern.  MC20AD:
 * sort entries into groups by a key.  The sizing calls and USESPEXE.
 * INFO(1) is 0 on success, -1 when M or N is below 1, M is not N, or NE is
 * below 0, and -5 when memory ran out (with one line on unit 20); the
 * other values are given with each routine.
 */
#ifndef QOR_SPARSE_H
#define QOR_SPARSE_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Default controls: CNTL(10), ICNTL(20). */
QOR_API void MA48ID(double* CNTL, int64_t* ICNTL) QOR_NOEXCEPT;

/* Analysis of the NE triplets (IRN(e), JCN(e)) of an M by N matrix (M = N).
 * A, IRN, JCN have LA entries; IW is not used; INFO(20), RINFO(1).
 * INFO(1): 2 structurally singular (INFO(10) the structural rank); 1
 * entries out of range (INFO(12)) or duplicated (INFO(11)), nothing
 * analysed; -3 LA below 2*NE; -5 nothing analysed. */
QOR_API void MA48ADI(const int64_t* M, const int64_t* N, const int64_t* NE, const int64_t* JOB,
                     const int64_t* LA, const double* A, int64_t* IRN, const int64_t* JCN,
                     int64_t* KEEP, const double* CNTL, const int64_t* ICNTL, int64_t* IW,
                     int64_t* INFO, double* RINFO) QOR_NOEXCEPT;

/* Factorisation of the values A(1..NE) in the pattern of the last analysis
 * (IRN and KEEP).  JOB 1 normal, 2 fast (set to 1 when the fast path gives
 * way).  JCN, W and IW are not used.
 * INFO(1): 2 rank deficient (INFO(5) the rank); 3 rank deficient and
 * structurally singular; -3 the factors need more than LA and more than
 * the layer holds itself (2^28 index words), INFO(4) the LA needed (factors
 * that only outgrow LA are held by the layer, INFO(17) their index words);
 * -33 the LA needed exceeds NINT(LUATHR*LUWUSE) of QORPRT while LUWUSE and
 * that product are positive; -10 no valid analysis in KEEP and IRN for this
 * N, NE and LA.  After a failure (-5 too) KEEP holds the analysis but no
 * factors. */
QOR_API void MA48BDI(const int64_t* M, const int64_t* N, const int64_t* NE, int64_t* JOB,
                     const int64_t* LA, double* A, int64_t* IRN, const int64_t* JCN,
                     int64_t* KEEP, const double* CNTL, const int64_t* ICNTL, double* W,
                     int64_t* IW, int64_t* INFO, double* RINFO) QOR_NOEXCEPT;

/* Solve A x = RHS, or A^T x = RHS when TRANS is true (logical), into X.
 * JOB 2 adds one step of iterative refinement and writes the two backward
 * errors into ERROR(1..2).  W is the work space: N reals, 4*N with JOB 2;
 * IW is not used.
 * INFO(1): -10 no valid factors for this N in KEEP, IRN and LA. */
QOR_API void MA48CDI(const int64_t* M, const int64_t* N, const int64_t* TRANS, const int64_t* JOB,
                     const int64_t* LA, const double* A, const int64_t* IRN, const int64_t* KEEP,
                     const double* CNTL, const int64_t* ICNTL, const double* RHS, double* X,
                     double* ERROR, double* W, int64_t* IW, int64_t* INFO) QOR_NOEXCEPT;

/* Maximum transversal of the N by N pattern whose row i holds the columns
 * ICN(IP(i) .. IP(i)+LENR(i)-1).  IPERM(j) is the row matched to column j
 * (completed to a permutation), NUMNZ the number of matched rows; IW has 4*N
 * entries.  Positions outside 1..LICN and columns outside 1..N are
 * ignored.  The pattern is not changed. */
QOR_API void MC21AD(const int64_t* N, const int64_t* ICN, const int64_t* LICN, const int64_t* IP,
                    const int64_t* LENR, int64_t* IPERM, int64_t* NUMNZ,
                    int64_t* IW) QOR_NOEXCEPT;

/* Groups the MAXA entries (A, INUM) by their keys JNUM(k) - JDISP in 1..NC,
 * in increasing key order, keeping the order within a group; JPTR(j) is the
 * first position of group j and JNUM holds the keys in their new order.
 * Entries whose key is outside 1..NC follow the last group.  There is no
 * status word: out of memory leaves every array as it was, with one line
 * on unit 20. */
QOR_API void MC20AD(const int64_t* NC, const int64_t* MAXA, double* A, int64_t* INUM,
                    int64_t* JPTR, int64_t* JNUM, const int64_t* JDISP) QOR_NOEXCEPT;

/* Sizing calls of the factorisation storage; they have nothing to do here. */
QOR_API void SP48_SET_PROBLEM_SIZE(const int64_t* N, const int64_t* NNZ) QOR_NOEXCEPT;
QOR_API void SP48_SETFACTORWORK(const int64_t* LA) QOR_NOEXCEPT;

/* 0: the host sizes its work arrays for the factorisation itself, from
 * LA; the factors that outgrow LA are held by the layer (MA48BDI). */
QOR_API int64_t USESPEXE(void) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
