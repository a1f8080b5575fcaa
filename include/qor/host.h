/* QOR: the host's entry points besides the solve entry: initialisation,
 * workspace sizing, the creep setter and the tidy-up.
 *
 * The order of a host's preparation: QOR_ZVKINIT once per process;
 * QOR_ZVKSIZ, which sets the problem path; PPDFIL with MODE 1, which reads
 * the problem-parameter file named after that path and fixes the LU work
 * length; QOR_ZVKSIZ again for the lengths to allocate.  QOR_TIDY closes the
 * two report files a solve leaves open.
 */
#ifndef QOR_HOST_H
#define QOR_HOST_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Host mode (the executive flag) for the rest of the process, every setting
 * at its default, and the settings file qor.ini of the current directory
 * read.  Only the first call of the process does anything. */
QOR_API void QOR_ZVKINIT(void) QOR_NOEXCEPT;

/* The workspace lengths LIW, LRW, LCW for N variables, M equations and NZ
 * Jacobian entries, also left in QORPTR (MINLIW, MINLRW, MINLCW) with the
 * positions of the blocks.  DIRNAM is the problem path: at most 255 of its
 * DIRNAM_len characters are taken, from the first visible one.  IPARM(13)
 * and IPARM(14) at 2 or above set the two work-space factors first.  The
 * fourth argument is not used. */
QOR_API void QOR_ZVKSIZ(const int64_t* N, const int64_t* M, const int64_t* NZ, const int64_t* UNUSED,
                        const char* DIRNAM, const int64_t* IPARM, int64_t* LIW, int64_t* LRW,
                        int64_t* LCW, int64_t DIRNAM_len) QOR_NOEXCEPT;

/* Set one integer option by name, at once: a NAME whose first four
 * characters, after leading blanks and in upper case, are CITR sets the
 * creep iteration count to VALUE as given.  Any other name is ignored. */
QOR_API void QOR_IPARM(const char* NAME, const int64_t* VALUE, int64_t NAME_len) QOR_NOEXCEPT;

/* Close the solver report and the active-bounds report files.  A close that
 * fails, or loses output that could not be written, writes one line on the
 * console; the other file is closed all the same. */
QOR_API void QOR_TIDY(void) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
