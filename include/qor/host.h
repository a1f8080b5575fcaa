/* QOR: the host's entry points besides the solve entry: initialisation,
 * workspace sizing, the creep setter and the tidy-up.
 *
 * The order of a host's preparation: QOR_ZVKINIT once per process;
 * QOR_ZVKSIZ, which sets the problem path; PPDFIL with MODE 1 (qor/ppd.h),
 * which reads the problem-parameter file named after that path and fixes the
 * LU work length; QOR_ZVKSIZ again for the lengths to allocate; the solve
 * (QOR_ZVKINT, qor/solve.h); QOR_TIDY, which closes the two report files a
 * solve leaves open.  Run the sizing steps for every problem, even one of the
 * same sizes.  Arguments are documented as in qor/solve.h.
 */
#ifndef QOR_HOST_H
#define QOR_HOST_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* QOR_ZVKINIT: host mode (the executive flag) for the rest of the process,
 * every setting at its default, and the settings file qor.ini of the
 * current directory read.  In host mode console lines go to the host's
 * history routine ZVKHIS_WRITE (the library's own writes them to standard
 * output), the report files are the shared files <path>.qzslv and
 * <path>.qzact in the directory SHRDIR of the solve, the problem name is the
 * host's DIRNAM (never asked for on the console), a missing keyword
 * problem-parameter file reads as an empty one, and the direct-call
 * evaluation routines refuse (the host answers requests instead).  Only the
 * first call of the process does anything: settings changed afterwards stay.
 * No arguments. */
QOR_API void QOR_ZVKINIT(void) QOR_NOEXCEPT;

/* QOR_ZVKSIZ: the lengths of the three workspaces for a problem, and its
 * problem path.
 *
 *  N       (input) INTEGER.  The number of variables.
 *  M       (input) INTEGER.  The number of equations.
 *  NZ      (input) INTEGER.  The number of Jacobian entries.
 *  UNUSED  (input) INTEGER.  Not read.
 *  DIRNAM  (input) CHARACTER*(DIRNAM_len).  The problem path, as QOR_ZVKINT
 *          takes it: at most 255 characters from its first visible one.
 *          PPDFIL reads the problem-parameter file named after it.
 *  IPARM   (input) INTEGER array, dimension (42).  The host's parameters;
 *          only IPARM(13) and IPARM(14) are read: at 2 or above they set the
 *          LU and the update work-space factors first.
 *  LIW     (output) INTEGER.  The length of IW the solve needs.
 *  LRW     (output) INTEGER.  The length of RW.
 *  LCW     (output) INTEGER.  The length of CW.
 *  DIRNAM_len (input, by value) INTEGER.  The length of DIRNAM.
 *
 * The lengths are also left in QORPTR (MINLIW, MINLRW, MINLCW) with the
 * positions of the blocks (qor/blocks.h).  They depend on the LU work length
 * that PPDFIL fixes: the lengths of a call before PPDFIL are too short.  They
 * hold for the next solve as long as N, M, NZ, the problem-parameter file
 * and the Hessian-update counts stay as they were; a solve whose own IPARM
 * raises those counts needs the larger lengths only from the next sizing on.
 */
QOR_API void QOR_ZVKSIZ(const int64_t* N, const int64_t* M, const int64_t* NZ, const int64_t* UNUSED,
                        const char* DIRNAM, const int64_t* IPARM, int64_t* LIW, int64_t* LRW,
                        int64_t* LCW, int64_t DIRNAM_len) QOR_NOEXCEPT;

/* QOR_IPARM: set one integer option by name, at once.
 *
 *  NAME    (input) CHARACTER*(NAME_len).  The option: a name whose first four
 *          characters, after leading blanks and in upper case, are CITR names
 *          the Creep Iterations.  Any other name is ignored.
 *  VALUE   (input) INTEGER.  Its value, stored as given (the checks of the
 *          next solve set it to 0 while Creep Mode is off).
 *  NAME_len (input, by value) INTEGER.  The length of NAME.
 */
QOR_API void QOR_IPARM(const char* NAME, const int64_t* VALUE, int64_t NAME_len) QOR_NOEXCEPT;

/* QOR_TIDY: close the solver report and the active-bounds report files that
 * a solve opened.  A close that fails, or loses output that could not be
 * written, writes one line on the console; the other file is closed all the
 * same.  No arguments, no status. */
QOR_API void QOR_TIDY(void) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
