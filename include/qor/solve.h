/* QOR: the solve entry.
 *
 * A host solves a problem by calling QOR_ZVKINT again and again.  The first
 * call (INFO 20, IRQSTP 0) starts a solve; every call that returns INFO 1
 * leaves a request IREQ for the host to answer before it calls again with
 * INFO and IRQSTP as they came back:
 *   1  residuals into RESID(1..M)        9  Jacobian values into JAC
 *   11 objective value into FOBJ         12 objective gradient into GOBJ
 *   13 objective Hessian diagonal into HOBJ
 * At every request X holds the current point in the host's units.  INFO 0
 * (IREQ 7) is a solved problem; a negative INFO is a failure: -1 a QP
 * failure code of the SQP, -2 QP failure, -3 line search or step control,
 * -4 iteration limit, -5 abort (user communications file, operator
 * interrupt, a model routine), -6 SQP work arrays too short, -7 model
 * failure in a report, -8 sizes out of the SQP's range, -9 input error
 * (the box says which; nothing of the problem is kept), -10 converged
 * twice with a singular Jacobian, -99 any other end.  IREQ is not set by a
 * failure.  Call QOR_ZVKINIT once before the first solve and size the
 * workspaces with QOR_ZVKSIZ, PPDFIL (mode 1) and QOR_ZVKSIZ again.
 *
 * Text arguments have fixed element lengths (PRBTYP, SPCTYP 1; XDESC 30;
 * EDESC, XNAME 65; UNAME 32; CW 1); only the lengths of DIRNAM and SHRDIR
 * are used.
 */
#ifndef QOR_SOLVE_H
#define QOR_SOLVE_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

QOR_API void QOR_ZVKINT(
    const int64_t* N, const int64_t* M, const int64_t* NZ, const int64_t* NOBJ,
    const int64_t* ICASE, int64_t* IWARM, double* X, const double* XLB, const double* XUB,
    const int64_t* IOBJ, double* FOBJ, double* GOBJ, double* HOBJ, int64_t* JCOL,
    int64_t* JROW, double* RESID, double* JAC, const char* PRBTYP, const char* SPCTYP,
    const int64_t* IVUSR, const int64_t* IEUSR, const char* XDESC, const char* EDESC,
    const char* XNAME, const char* DIRNAM, const int64_t* NMOD, const int64_t* NVARU,
    const int64_t* NEQU, const int64_t* IVPTR, const int64_t* IEPTR, const int64_t* IJPTR,
    const char* UNAME, const int64_t* LIW, const int64_t* LRW, const int64_t* LCW, int64_t* IW,
    double* RW, char* CW, const int64_t* IPARM, const double* RPARM, const double* UOMFAC,
    const int64_t* IUOM, int64_t* IREQ, int64_t* IRQSTP, int64_t* INFO, const int64_t* IUOMT,
    const char* SHRDIR, int64_t PRBTYP_len, int64_t SPCTYP_len, int64_t XDESC_len,
    int64_t EDESC_len, int64_t XNAME_len, int64_t DIRNAM_len, int64_t UNAME_len,
    int64_t CW_len, int64_t SHRDIR_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
