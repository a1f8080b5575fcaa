/* QOR: character symbols, user-symbol substitution, file names and the file
 * layer.
 *
 * User symbols are the SET definitions of the settings file; a reference
 * %NAME% in a text is replaced by the symbol's value.  File names are at most
 * 80 characters; a directory ends with its delimiter, "\" or "/".  A name is
 * given to the file system exactly as the library built it and mapped there
 * (backslashes read as "/", existing components matched case-insensitively).
 * Every routine reports through its status word and never stops the process.
 */
#ifndef QOR_FILES_H
#define QOR_FILES_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* ---- Character symbols and user symbols ---------------------------------- */

/* Text function: the character symbol NAME names (left-trimmed, upper case,
 * compared on 3 or 4 characters): MDL, MTYP, QORD, MDIR, MDFL, KWL, MDEF,
 * MCUR, PDIR, CMDL, PLTA; "???" for any other name. */
QOR_API void QOR_CHAR(char* RES, int64_t RES_len, const char* NAME, int64_t NAME_len) QOR_NOEXCEPT;

/* STROUT receives STRIN without its leading blanks and with every %NAME% of a
 * defined user symbol replaced by its value.  NERR is raised by 1 when the
 * result does not fit STROUT (a value that would end past it also writes a
 * box on STD and OUT); it is never reset. */
QOR_API void QOR_SYMBOL(const char* STRIN, char* STROUT, int64_t* NERR, int64_t STRIN_len,
                        int64_t STROUT_len) QOR_NOEXCEPT;

/* ---- Directory and file names -------------------------------------------- */

/* Replace the user symbols of PATH in place and find the end of its
 * directory: IPOS the position of the last "\" or "/" (0 when none).  IERR 0
 * when a directory delimiter is found, -1 when PATH cannot be substituted
 * within its length or its last delimiter is ":" or "]" (a box on OUT);
 * unchanged for a path without a delimiter. */
QOR_API void XTRACT(char* PATH, int64_t* IPOS, int64_t* IERR, int64_t PATH_len) QOR_NOEXCEPT;

/* Split PATH (substituted as by XTRACT) into DIR, delimiter included, and
 * NAME; IERR as XTRACT leaves it. */
QOR_API void QOR_EXTRACT(char* PATH, char* DIR, char* NAME, int64_t* IERR, int64_t PATH_len,
                         int64_t DIR_len, int64_t NAME_len) QOR_NOEXCEPT;

/* FNAME := DIR (trimmed) + NAME (left-trimmed) [+ "." + EXT when EXT(1) is
 * not blank].  A name longer than 80 characters or than FNAME gives a blank
 * FNAME (never a cut name). */
QOR_API void QOR_FILENAME(const char* DIR, const char* NAME, const char* EXT, char* FNAME,
                          int64_t DIR_len, int64_t NAME_len, int64_t EXT_len,
                          int64_t FNAME_len) QOR_NOEXCEPT;

/* Code of an operating-system name: VMS 1, UNIX 2, DOS 3, OS2 4, CMS 5,
 * MVS 6, WNT 7; 0 for a blank name, -1 otherwise. */
QOR_API int64_t QOR_OPSYS(const char* NAME, int64_t NAME_len) QOR_NOEXCEPT;

/* CMODE "S": split WHOLE (left-trimmed, upper case) at the first SEP(1) into
 * PART1 and PART2 (PART2 untouched without a separator).  "J": WHOLE :=
 * PART1 + SEP(1) + PART2.  IERR -1 for another mode or a join that does not
 * fit WHOLE (left unchanged); as set on success. */
QOR_API void QOR_ELEMENT(char* WHOLE, char* PART1, char* PART2, const char* SEP, const char* CMODE,
                         int64_t* IERR, int64_t WHOLE_len, int64_t PART1_len, int64_t PART2_len,
                         int64_t SEP_len, int64_t CMODE_len) QOR_NOEXCEPT;

/* ---- Platform file primitives -------------------------------------------- */

/* Open the sequential file FNAME (at most 80 characters, user symbols
 * replaced) on IUNIT.  STATUS (first three letters): NEW and UNK open or
 * create, OLD opens an existing file, SCR an anonymous scratch file deleted
 * at close.  IUNF 0 formatted, 1 unformatted.  LFN and ACTION are not used.
 * IERR 0 opened; 1 failed (also an unknown status, IUNF not 0 or 1, a name
 * that cannot be substituted or is too long); 2 platform code out of range. */
QOR_API void OPNFIL(const int64_t* IUNIT, const char* FNAME, const int64_t* LFN, const char* STATUS,
                    const int64_t* IUNF, const char* ACTION, int64_t* IERR, int64_t FNAME_len,
                    int64_t STATUS_len, int64_t ACTION_len) QOR_NOEXCEPT;

/* Close IUNIT; STATUS "DEL" deletes its file.  IERR is always 0. */
QOR_API void CLSFIL(const int64_t* IUNIT, const char* STATUS, int64_t* IERR,
                    int64_t STATUS_len) QOR_NOEXCEPT;

/* IMODE 1: IVAL tells whether the file FNAME exists; IMODE 2: whether IUNIT
 * is connected.  IERR 1 for another IMODE or a name that cannot be
 * substituted, 2 for a platform code out of range. */
QOR_API void INQFIL(const int64_t* IUNIT, const char* FNAME, const int64_t* LFN, int64_t* IVAL,
                    const int64_t* IMODE, int64_t* IERR, int64_t FNAME_len) QOR_NOEXCEPT;

/* Put "." + EXT(1:3) + two blanks at IPOS..IPOS+5 of FNAME, then lower-case
 * its first 80 characters (quoted text kept).  IPOS outside 1..75 or beyond
 * FNAME blanks the name, so no open of a name without its extension follows. */
QOR_API void QORFIL(char* FNAME, const char* EXT, const int64_t* IPOS, int64_t FNAME_len,
                    int64_t EXT_len) QOR_NOEXCEPT;

/* Platform hook for the console unit; nothing to do on this platform. */
QOR_API void OPNMOD(const int64_t* IUNIT, const int64_t* IOPT) QOR_NOEXCEPT;

/* ---- File layer ------------------------------------------------------------ */

/* Open the file DIR+NAME+EXT on IUNIT as the option string OPTS asks:
 * FORM=FORMATTED|UNFORMATTED, STATUS=NEW|OLD|UNKNOWN|SCRATCH (NEW acts as
 * UNKNOWN), ACCESS=SEQUENTIAL|DIRECT|APPEND, CARRIAGECONTROL=FORTRAN|LIST,
 * RECL=n, READONLY.  IERR 0 opened; 10/20/30/40/50 bad FORM/STATUS/ACCESS/
 * CARRIAGECONTROL/RECL value and 100 unknown keyword (each with a box on
 * STD, the last one's code returned); 1 the open failed; 2 platform code out
 * of range. */
QOR_API void QOR_OPEN(const int64_t* IUNIT, const char* DIR, const char* NAME, const char* EXT,
                      const char* OPTS, int64_t* IERR, int64_t DIR_len, int64_t NAME_len,
                      int64_t EXT_len, int64_t OPTS_len) QOR_NOEXCEPT;

/* Open FNAME(1:LFN+5) unformatted with direct access and record length IRECL
 * (4-byte words).  STATUS as for OPNFIL; no user symbols are replaced.  IERR
 * 0, 1 failed, 2 platform code out of range. */
QOR_API void QOR_OPNDIR(const int64_t* IUNIT, const char* FNAME, const int64_t* LFN,
                        const char* STATUS, const int64_t* IRECL, const char* ACTION, int64_t* IERR,
                        int64_t FNAME_len, int64_t STATUS_len, int64_t ACTION_len) QOR_NOEXCEPT;

/* One question about the file DIR+NAME+EXT or the unit IUNIT: EXIST and
 * OPENED (IVAL -1/0), NUMBER (IUNIT := the unit holding the file, or -1),
 * ACCESS and FORM (CVAL; by unit when IUNIT >= 1).  IERR 1 for another
 * question, 2 for a platform code out of range. */
QOR_API void QOR_INQUIRE(int64_t* IUNIT, const char* DIR, const char* NAME, const char* EXT,
                         const char* WHAT, char* CVAL, int64_t* IVAL, int64_t* IERR,
                         int64_t DIR_len, int64_t NAME_len, int64_t EXT_len, int64_t WHAT_len,
                         int64_t CVAL_len) QOR_NOEXCEPT;

/* Close IUNIT; OPTS blank, STATUS=KEEP or STATUS=DELETE.  IERR 10 bad value,
 * 100 unknown keyword (a message on STD; the unit stays open); 1 when the
 * close itself failed (the file may lack its last records; the unit is
 * disconnected). */
QOR_API void QOR_CLOSE(const int64_t* IUNIT, const char* OPTS, int64_t* IERR,
                       int64_t OPTS_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
