/* QOR: descriptions of the constraints of the SQP and the QP.
 *
 * Constraint numbers: 1..M equations, M+1..M+NLB lower-bound entries,
 * M+NLB+1..M+NLB+NUB upper-bound entries; -j names the free variable j of
 * the non-basic list, 0 means "no constraint".
 */
#ifndef QOR_CONDESC_H
#define QOR_CONDESC_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* The 40-character description DESC of constraint ICON and the variable (for
 * an equation the equation number, for 0 the value 1) it belongs to, in IVAR.
 * XDESC and EDESC are the variable and equation descriptions by host number
 * (IVUSR, IEUSR map solver positions to host numbers).  At most the first 40
 * characters of DESC are written. */
QOR_API void GETDSC(const int64_t* M, const int64_t* NLB, const int64_t* NUB, const int64_t* ILB,
                    const int64_t* IUB, const char* XDESC, const char* EDESC, const int64_t* ICON,
                    const int64_t* IVUSR, const int64_t* IEUSR, int64_t* IVAR, char* DESC,
                    int64_t XDESC_len, int64_t EDESC_len, int64_t DESC_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
