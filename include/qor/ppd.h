/* QOR: the problem-parameter file, the case map and option checks, the
 * model-file inquiry and the unit and plant lookup by name. */
#ifndef QOR_PPD_H
#define QOR_PPD_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Integer function: the position of the unit called NAME in the unit table
 * (MODE 1) or its unit number (any other MODE); -1 when no unit has that
 * name.  The name is compared as written, then left-trimmed and upper-cased. */
QOR_API int64_t QOR_MDLIDX(const char* NAME, const int64_t* MODE, int64_t NAME_len) QOR_NOEXCEPT;

/* The first and last unit of the plant called NAME (left-trimmed and
 * upper-cased), or -1 and -1 when no plant has that name.  MODE is unused. */
QOR_API void QOR_PLTIDX(const char* NAME, const int64_t* MODE, int64_t* IFIRST, int64_t* ILAST,
                        int64_t NAME_len) QOR_NOEXCEPT;

/* Make solution case ICASE (0..3) current: copy its column of the per-case
 * store into the active option words and select its objective sense.  Any
 * other ICASE changes nothing. */
QOR_API void QOR_PPDMAP(const int64_t* ICASE) QOR_NOEXCEPT;

/* Correct contradicting or out-of-range option values, each noticeable
 * correction with an INFORMATION box on the solver report.  LRUN (logical)
 * is true at the start of a solve, false after a problem-parameter file. */
QOR_API void QOR_PARCHK(const int64_t* LRUN) QOR_NOEXCEPT;

/* Whether the model data of problem DIR+NAME exist in the current file type:
 * EXT "MVD" (text form: NAME.MVD and NAME.MPD; binary form: NAME.MVB whose
 * first record says it holds data) or "MPD" (NAME.MPD; binary: NAME.MVB
 * exists).  EXISTS logical; ISTAT 0, -1 for another extension, 1 when no
 * scratch unit is free or the binary record cannot be read, else the status
 * of the file layer's inquiry or open. */
QOR_API void QOR_INQMDL(const char* DIR, const char* NAME, const char* EXT, int64_t* EXISTS,
                        int64_t* ISTAT, int64_t DIR_len, int64_t NAME_len,
                        int64_t EXT_len) QOR_NOEXCEPT;

/* Logical function, always false: checks only that EXT is one of MPD, MVD,
 * PPD and PBD, and writes a two-line error on STD when it is not. */
QOR_API int64_t QOR_EXIST(const char* NAME, const char* EXT, int64_t NAME_len,
                          int64_t EXT_len) QOR_NOEXCEPT;

/* The host's exchange of the problem-parameter fields in external mode; this
 * library's version uses none of its 34 arguments and does nothing. */
QOR_API void QOR_PPDEXT(void* A1, void* A2, void* A3, void* A4, void* A5, void* A6, void* A7,
                        void* A8, void* A9, void* A10, void* A11, void* A12, void* A13, void* A14,
                        void* A15, void* A16, void* A17, void* A18, void* A19, void* A20,
                        void* A21, void* A22, void* A23, void* A24, void* A25, void* A26,
                        void* A27, void* A28, void* A29, void* A30, void* A31, void* A32,
                        void* A33, void* A34) QOR_NOEXCEPT;

/* Read (MODE 1) or write (MODE 0) the problem-parameter file DIR+NAME.PPD,
 * keyword or positional form by the PPD version, or exchange its fields with
 * the host in external mode (EXTMOD, logical).  TITLES: 5 title lines of
 * TITLES_len characters.  A read sets LICN, the LU work length, from NA and
 * NB (5*NA+NB is used) or from the positional file.  IERR becomes -1 on a
 * failure and is left unchanged otherwise. */
QOR_API void QOR_PPDFIL(const char* DIR, const char* NAME, char* TITLES, const int64_t* EXTMOD,
                        const int64_t* NA, const int64_t* NB, int64_t* LICN, const int64_t* MODE,
                        int64_t* IERR, int64_t DIR_len, int64_t NAME_len,
                        int64_t TITLES_len) QOR_NOEXCEPT;

/* PPDFIL: the host's entry to the problem-parameter file of the current
 * problem, <path>.ppd in the keyword form (PPD Version 2, the default; the
 * same keywords as qor.ini, docs/settings.md) or <path>.PPD in the
 * positional form (PPD Version 1), the path being the one QOR_ZVKSIZ set.
 *
 *  NA      (input) INTEGER.  A size count of the problem: pass N.
 *  NB      (input) INTEGER.  A second size count: pass NZ.  A read sets the LU
 *          work length to (5*NA+NB) times the LU Factorization Work Space
 *          factor (in the keyword form 3 times when the factor is below 4),
 *          or takes it from a positional file.
 *  MODE    (input) INTEGER.  1 reads the file, 0 writes it from the current
 *          settings, any other value does nothing.  A read also maps the
 *          option set of the current solution case into the active options
 *          and runs the option checks.
 *  IERR    (input/output) INTEGER.  Set to -1 on a failure (a positional file
 *          that cannot be opened or read, a keyword file that changes the
 *          QOR File Type, a file that cannot be written; outside host mode
 *          also a missing keyword file), left as passed otherwise: pass 0.
 *          Under QOR_ZVKINIT a missing keyword file reads as an empty one.
 */
QOR_API void PPDFIL(const int64_t* NA, const int64_t* NB, const int64_t* MODE,
                    int64_t* IERR) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
