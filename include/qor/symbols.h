/* QOR: named integer symbols and the scratch units.
 *
 * QOR_INT gives the value of the symbol NAME names: unit numbers (OUT, STD,
 * MCD, ACT, ERR, RPT, PROP, CFG, KVL, PCL, LUN1-LUN9), switches and counters
 * of the running solve (BASE, MODE, ITER, CASE, STAT, INFO, MNDX, NPLT, PBS,
 * SPAR, EXE, SCR, VQL, ZVE, DER, MVFT, FPCK, CITR, MVDV, SIL, PBLD, NOCL),
 * platform codes (ICMP, IOPS, MXCM), length constants (LEDS, LXDS, LXNM) and
 * debug levels (DQOR, DZVK, DDFN, DSQP, DQP, DLS, DKWL, DFLA, DPCL, DTHR).
 * Leading blanks are skipped and case does not matter; a name matches when
 * it begins with the symbol (OUTPUT reads OUT), PBS only when a blank or the
 * end follows it.  An unknown name gives -1.
 */
#ifndef QOR_SYMBOLS_H
#define QOR_SYMBOLS_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Value of the named integer symbol, or -1. */
QOR_API int64_t QOR_INT(const char* NAME, int64_t NAME_len) QOR_NOEXCEPT;

/* Scratch units.  MODE "G": IUNIT receives the unit of the lowest free slot
 * of LUN1-LUN9, or 0 when all are in use.  MODE "F": the slot of unit IUNIT
 * becomes free and IUNIT 0; a unit outside the pool is left as it is.  Only
 * the first character of MODE counts (upper case); others do nothing. */
QOR_API void QORLUN(const char* MODE, int64_t* IUNIT, int64_t MODE_len) QOR_NOEXCEPT;

/* Hook of the Check Floating Point Errors switch: reads N and FPCK, no effect. */
QOR_API void QOR_FLPCHK(const int64_t* N, const double* X) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
