/* QOR: the dependency analysis of a rank-deficient QP basis.
 *
 * When the factorisation of the basis finds it rank deficient, DEPANALYSIS
 * rebuilds the basis entries from the basis list, finds the dependent
 * columns (variables) and rows (equations and bounds) and their groups, and
 * writes the report on the singularity to the solver report (OUT): the
 * variables that could be made independent, the dropped equations with
 * their constant variables, the counts, advice and, at LU print level 1,
 * the dependency groups.
 */
#ifndef QOR_LINALG_DEP_H
#define QOR_LINALG_DEP_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Arguments in order (all by address, then the element lengths of XDESC,
 * EDESC, PRBTYP and SPCTYP by value):
 *   NQP order of the basis; M equations; MLR: constraint numbers above it
 *   are upper bounds; ILB, IUB variables of the bound entries; IACT(NQP) the
 *   basis list; LA capacity of the factorisation arrays; NE number of basis
 *   entries (read only); JCOL, JROW(M+1), JAC the row-compressed Jacobian;
 *   LKEEP, JCN, IRN, A48, KEEP the factorisation; IW48, W48 not used; CNTL,
 *   ICNTL the factorisation controls; LUSTAT, IFAIL not used; XDESC, EDESC
 *   descriptions; X, XSCALE values and scale factors by solver position;
 *   IVUSR host number of each variable; PRBTYP, SPCTYP type
 *   letters; NRANK numerical rank of the basis.
 * Out: IDEPV (host numbers of the variables of the dependent groups), IDEPO
 *   (those whose type text begins with "o"), IDEPE (constraint
 *   numbers of the dependent equations), MXDEP entries each.  The three
 *   lists are cleared at every call and filled at LU print level 1 only;
 *   entries beyond MXDEP are not stored. */
QOR_API void DEPANALYSIS(const int64_t* NQP, const int64_t* M, const int64_t* MLR,
                         const int64_t* ILB, const int64_t* IUB, const int64_t* IACT,
                         const int64_t* LA, int64_t* NE, const int64_t* JCOL,
                         const int64_t* JROW, const double* JAC, const int64_t* LKEEP,
                         const int64_t* JCN, const int64_t* IRN, const double* A48,
                         const int64_t* KEEP, int64_t* IW48, double* W48, const double* CNTL,
                         const int64_t* ICNTL, int64_t* LUSTAT, int64_t* IFAIL,
                         const char* XDESC, const char* EDESC, const double* X,
                         const double* XSCALE, const int64_t* IVUSR, const char* PRBTYP,
                         const char* SPCTYP, const int64_t* NRANK, int64_t* IDEPV,
                         int64_t* IDEPO, int64_t* IDEPE, const int64_t* MXDEP,
                         int64_t XDESC_len, int64_t EDESC_len, int64_t PRBTYP_len,
                         int64_t SPCTYP_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
