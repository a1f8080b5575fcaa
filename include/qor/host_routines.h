/* QOR: the routines a host supplies and the library calls.
 *
 * The library carries a stopping version of each, under the same name, so
 * that it links without them: it writes two lines on unit 20 ("ROUTINE
 * <name> is not linked in with QV/MORVEX", "FATAL ERROR -- STOPPING"),
 * flushes and closes every unit and ends the process with a non-zero status.
 * A host that offers the service defines the routine with this argument
 * list; its definition takes precedence, in a static link (each stopping
 * version is a weak definition in an object file of its own) and against
 * the shared library
 * (which is linked without symbolic binding).
 */
#ifndef QOR_HOST_ROUTINES_H
#define QOR_HOST_ROUTINES_H

#include "qor_api.h"

#if defined(__GNUC__)
#define QOR_NORETURN __attribute__((noreturn))
#else
#define QOR_NORETURN
#endif

QOR_EXTERN_C_BEGIN

/* The two fatal lines for the routine NAME, then the end of the process. */
QOR_API QOR_NORETURN void ZVK_MISSING(const char* NAME, int64_t NAME_len) QOR_NOEXCEPT;

/* Integer function: the variable named NAME (65 characters).  A result
 * above 0 locates its value in the host's real workspace (read with
 * QOR_WINFO at QORPTR word LXVAL offset by the result); 0 or less: not
 * found.  The integers are the caller's; their roles are the host's. */
QOR_API int64_t QOR_VNSRCH(const int64_t* I1, const char* NAME, const int64_t* I2,
                           const int64_t* I3, const int64_t* I4, int64_t NAME_len) QOR_NOEXCEPT;

/* Characters IFIRST..ILAST of the host's character workspace into TEXT. */
QOR_API void QOR_CWINFO(char* TEXT, const int64_t* IFIRST, const int64_t* ILAST,
                        int64_t TEXT_len) QOR_NOEXCEPT;

/* The element IFIRST (= ILAST) of the host's real workspace. */
QOR_API void QOR_WINFO(double* VALUE, const int64_t* IFIRST, const int64_t* ILAST) QOR_NOEXCEPT;

/* The element IFIRST (= ILAST) of the host's integer workspace. */
QOR_API void QOR_IWINFO(int64_t* IVALUE, const int64_t* IFIRST,
                        const int64_t* ILAST) QOR_NOEXCEPT;

/* The residuals of unit K of the evaluation order, stored into F at the
 * unit's equation positions.  N variables, MEQ model equations, the unit
 * tables NVARU, NEQU, IVPTR, IEPTR, IJPTR, NMOD units; CMDL (32), MTYP (8)
 * and SUBTYP (6) name the unit.  ISTAT holds the call mode on entry; a
 * negative value on return means the model aborted.  The W words belong to
 * the caller, which neither sets nor reads them. */
QOR_API void QORRES(const int64_t* N, const int64_t* MEQ, const int64_t* NVARU,
                    const int64_t* NEQU, void* W5, const int64_t* IVPTR, const int64_t* IEPTR,
                    const int64_t* IJPTR, void* W9, void* W10, void* W11, const double* X,
                    double* F, void* W14, const int64_t* K, const int64_t* NMOD, const char* CMDL,
                    const char* MTYP, void* W19, const char* SUBTYP, int64_t* ISTAT,
                    int64_t CMDL_len, int64_t MTYP_len, int64_t SUBTYP_len) QOR_NOEXCEPT;

/* Markers and setters of the host; the library never calls them. */
QOR_API void QOR_OBJMARK(void) QOR_NOEXCEPT;
QOR_API void QOR_OPTMARK(void) QOR_NOEXCEPT;
QOR_API void QOR_RECMARK(void) QOR_NOEXCEPT;
QOR_API void QOR_CWSET(void) QOR_NOEXCEPT;
QOR_API void QOR_WSET(void) QOR_NOEXCEPT;
QOR_API int64_t QORRSP(void) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
