/* QOR: the keyword settings files.
 *
 * qor.ini and the keyword form of the problem-parameter file share one
 * syntax, one line a setting:
 *
 *     key words [ ( case ) ] = value   [ ! comment ]
 *
 * with one to five key words (only the first four characters of each count),
 * an optional case qualifier REC, OPT, PAR or SIM, and a value that may stand
 * between apostrophes to keep its case.  Lines without a qualifier are
 * applied first and set the option for every solution case; lines with one
 * are applied afterwards and set it for that case only, so they win wherever
 * they stand.  SET name [IN system] = value defines a user symbol whose
 * %name% references are replaced in file names.  A bad line writes a box on
 * the console and keeps the previous value.
 */
#ifndef QOR_SETTINGS_FILES_H
#define QOR_SETTINGS_FILES_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* IOPT 2: read the settings file DIR+NAME+".ini"; IOPT 1: read the keyword
 * problem-parameter file DIR+NAME+".ppd" (".PPD" when that is missing);
 * IOPT 0: write the keyword problem-parameter template with the title lines
 * TITLE (5 texts of 80 characters).  SPARE is not used.  IERR after a read:
 * the close status (0); a file that cannot be opened gives -1 (IOPT 1) or 0
 * (IOPT 2), and under the executive is read as an empty file.  Any other
 * IOPT writes a box and raises IERR by 1. */
QOR_API void QOR_INIFIL(const char* DIR, const char* NAME, const char* TITLE, const void* SPARE,
                        const int64_t* IOPT, int64_t* IERR, int64_t DIR_len, int64_t NAME_len,
                        int64_t TITLE_len) QOR_NOEXCEPT;

/* The next keyword line of unit LUN.  LEOF (logical) true at the end of the
 * file, with nothing else changed.  Otherwise BUF holds the line,
 * left-trimmed and upper-cased outside apostrophes; KEYW(1..NWMAX) the first
 * characters of the words before the qualifier or "=" (blank when fewer);
 * IVS..IVE the value (apostrophes excluded); IQS..IQE the qualifier (IQS 0
 * when none); IFS 1 and IFE the field; ILEND the last column before a "!"
 * comment, or 80.  Every line read, blank and comment lines included, raises
 * NLINE by 1; a line whose field cannot be parsed raises NERR by 1 and
 * comes back with blank key words. */
QOR_API void QOR_KEYWORD(const int64_t* LUN, const int64_t* NWMAX, char* KEYW, int64_t* LEOF,
                         char* BUF, int64_t* IVS, int64_t* IVE, int64_t* IQS, int64_t* IQE,
                         int64_t* IFS, int64_t* IFE, int64_t* ILEND, int64_t* NLINE,
                         int64_t* NERR, int64_t KEYW_len, int64_t BUF_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
