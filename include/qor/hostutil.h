/* QOR: the host utility library.
 *
 * These routines and the two data blocks QANT_FLES and QANT_PLEX normally
 * come from the host.  The library ships its own versions so that it runs
 * on its own; a host that defines any of them takes precedence (the library
 * calls them through their exported names, so the host's definition is the
 * one that runs, in a shared and in a static link alike).
 */
#ifndef QOR_HOSTUTIL_H
#define QOR_HOSTUTIL_H

#include <stddef.h>

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* The host's unit table.  Word 13 is the error unit and word 14 the report
 * unit: the units of the channels ERR and RPT under the executive.  Our own
 * table holds 64 words; words 13 and 14 are preset to units the run time has
 * connected from the start (20, the last-resort unit on stderr, and 73, the
 * console), every other word is 0. */
typedef struct {
  int64_t IUFLES[12]; /* words 1-12 */
  int64_t IUERR;      /* word 13 */
  int64_t IURPT;      /* word 14 */
  int64_t IUMORE[50]; /* words 15-64 */
} QANT_FLES_block;
QOR_API extern QANT_FLES_block QANT_FLES;

/* The host's work pool of 8-byte words.  A block handed out at offset k
 * covers pool words k+1 to k+NWORDS, that is the words from byte
 * 8*k of BASE on.  The pool grows when a request does not fit, and BASE may
 * then move: addresses are formed from BASE after the last allocation and
 * are not kept across a later one.  Before the first allocation BASE is null
 * and NWORDS is 0. */
typedef struct {
  void* BASE;     /* word 1 of the pool */
  int64_t NWORDS; /* number of words the pool holds now */
} QANT_PLEX_block;
QOR_API extern QANT_PLEX_block QANT_PLEX;

/* Append TEXT (its terminator, LF or CR, included) to the host's history.
 * Ours writes the bytes unchanged to the console. */
QOR_API void ZVKHIS_WRITE(const char* TEXT, int64_t TEXT_len) QOR_NOEXCEPT;

/* Write out the buffered output of unit IUNIT; an unconnected unit is left
 * alone. */
QOR_API void ZVK_FLUSH_UNIT(const int64_t* IUNIT) QOR_NOEXCEPT;

/* Create the file FNAME (trailing blanks dropped; an existing file is
 * emptied) and connect it to unit IUNIT for formatted sequential writing.
 * IERR: 0 on success; otherwise non-zero, one line on stderr and IUNIT left
 * unconnected. */
QOR_API void ZVK_SHARE_OPENEW(const char* FNAME, const int64_t* IUNIT, int64_t* IERR,
                              int64_t FNAME_len) QOR_NOEXCEPT;

/* The operator's interrupt code since the last poll: 0 none, 2 open the
 * objective tolerance, 3 switch creep off, any other value abort. */
QOR_API int64_t ZVKSIGNAL_CTRLC_PRESSED_F(void) QOR_NOEXCEPT;

/* Unit of measure: a value in unit IUNIT of quantity IQTY is
 * value * FACTOR + OFFSET in the quantity's base unit.  LABEL receives four
 * 8-byte text words (32 characters, no hidden length). */
QOR_API void ZVKUOM_INQ_INFO_4A4(const int64_t* IQTY, const int64_t* IUNIT, double* FACTOR,
                                 double* OFFSET, char* LABEL) QOR_NOEXCEPT;

/* Pool blocks of NWORDS integer (ZVK_IMALLOC) or real (ZVK_DMALLOC) words;
 * the result k is the offset of the block in QANT_PLEX.  The matching free
 * routine takes k back. */
QOR_API int64_t ZVK_IMALLOC(const int64_t* NWORDS) QOR_NOEXCEPT;
QOR_API int64_t ZVK_DMALLOC(const int64_t* NWORDS) QOR_NOEXCEPT;
QOR_API void ZVK_IFREE(const int64_t* K) QOR_NOEXCEPT;
QOR_API void ZVK_DFREE(const int64_t* K) QOR_NOEXCEPT;

/* Dependency analysis of a rank-deficient basis: the dependent groups and
 * the independent columns (ROWS false) or dropped rows (ROWS true).  All
 * arguments by address; ROWS is a logical.  NGROUPS -1: the elimination
 * passed its storage bound and stopped; there are no groups and no list. */
QOR_API void ZVANALYZEQN_ROWS_COLS(const int64_t* NROWS, const int64_t* NCOLS, const int64_t* NE,
                                   const int64_t* NRANK, const int64_t* LA, const double* A48,
                                   const int64_t* IRN, const int64_t* JCN, const int64_t* KEEP,
                                   const double* VAL, const int64_t* IROW, const int64_t* ICOL,
                                   int64_t* NGROUPS, int64_t* MEMBER, int64_t* START,
                                   int64_t* IARR, const int64_t* IOPT, double* RWORK,
                                   int64_t* IWORK, const double* CNTL, const int64_t* ICNTL,
                                   const int64_t* ROWS) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#ifdef __cplusplus
#define QOR_HOSTUTIL_ASSERT(c, m) static_assert(c, m)
#else
#define QOR_HOSTUTIL_ASSERT(c, m) _Static_assert(c, m)
#endif
QOR_HOSTUTIL_ASSERT(sizeof(QANT_FLES_block) == 64 * 8, "QANT_FLES size");
QOR_HOSTUTIL_ASSERT(offsetof(QANT_FLES_block, IUERR) == 8 * 12, "QANT_FLES word 13");
QOR_HOSTUTIL_ASSERT(offsetof(QANT_FLES_block, IURPT) == 8 * 13, "QANT_FLES word 14");
QOR_HOSTUTIL_ASSERT(sizeof(QANT_PLEX_block) == 2 * 8, "QANT_PLEX size");
QOR_HOSTUTIL_ASSERT(offsetof(QANT_PLEX_block, NWORDS) == 8, "QANT_PLEX NWORDS");
#undef QOR_HOSTUTIL_ASSERT

#endif
