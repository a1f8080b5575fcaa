/* QOR: type letters of the variables (PRBTYP, SPCTYP).
 *
 * Every variable carries two letters from the host: the first one of N, P,
 * O, B; the second one of P, O, B or blank.  Together with the solution case
 * they say whether the variable is fixed, a degree of freedom or computed.
 */
#ifndef QOR_VARTYPE_H
#define QOR_VARTYPE_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* IDIR below 1: the display text of the letters PRB, SPC into TEXT (the
 * five-character form "Const", "Param", " Meas", " Calc", "Recon", "Optim",
 * "  Dec" when MVDV is 2 or 3, the seven-character form "Nei:   " ... when it
 * is 1).  IDIR 1 or more: the letters of the text TEXT into PRB and SPC.
 * INDEX is only shown in messages.  A pair or text that matches nothing
 * writes a message to STD and OUT and leaves the outputs unchanged. */
QOR_API void QOR_PRBSPC(char* TEXT, char* PRB, char* SPC, const int64_t* IDIR,
                        const int64_t* INDEX, int64_t TEXT_len, int64_t PRB_len,
                        int64_t SPC_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
