/* QOR: the solution report of a solve and the Jacobian data file, as the
 * SQP driver calls them.
 *
 * So far both keep only what their caller relies on: QORRPT advances the
 * next report iteration and sets the report stage, QOR_JDFFIL leaves the
 * Jacobian divided by the scale factors.  Neither writes report lines or a
 * file yet.
 */
#ifndef QOR_REPORTS_H
#define QOR_REPORTS_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* The output set-up of a run.  IPROG 0 the solver, 1 the sparsity-detection
 * program; INAME 1 establishes the problem name (PRBNAM, LPRBNM of QORNAM;
 * PLTA of QORPLT under the executive) from PNAME, which comes back as the
 * report base name, upper case, left-aligned, with LPNAME the position of
 * its first blank.  IPFREQ 0 suppresses the console banner and the report
 * files.  SHRDIR is the directory of the report files under the executive.
 * So far it only establishes the problem name. */
QOR_API void DEVOUT(const int64_t* IPROG, const int64_t* INAME, char* PNAME, int64_t* LPNAME,
                    const int64_t* IPFREQ, const char* SHRDIR, int64_t PNAME_len,
                    int64_t SHRDIR_len) QOR_NOEXCEPT;

/* The progress report (INFO below 1) or the final report (INFO above 0) of
 * iteration ITER, X in host units.  Out: NXTRPT := ITER + |IPRINT|; with
 * IPRINT not 0 the report stage JSTAT of QORINF := 3 at ITER 0, else 5 for
 * the final report, else 4; at ITER 1 MERBAS := MERLST := MERIT.  INFO
 * becomes 7 when a model routine aborts during the report.  The six text
 * lengths are those of one element of BNDTYP, XDESC, EDESC, PRBTYP, SPCTYP
 * and MODACT. */
QOR_API void QORRPT(const int64_t* N, const int64_t* M, const int64_t* NCON, const int64_t* NCONN,
                    const int64_t* NLB, const int64_t* NUB, const int64_t* ILB,
                    const int64_t* IUB, const double* X, const double* FOBJ,
                    const double* RESID, const int64_t* ICONN, double* ALAM,
                    const int64_t* NACTP, const int64_t* IACTP, const double* OBJM,
                    const double* RESM, const int64_t* ITBEST, const int64_t* ITER,
                    int64_t* NXTRPT, const int64_t* NFEVAL, const int64_t* NJEVAL,
                    int64_t* INFO, const int64_t* IPRINT, const double* BL, const double* BU,
                    const int64_t* MAXIT, const double* ACCRES, const double* ACCOBJ,
                    const double* EPS, const char* BNDTYP, const double* XSCALE,
                    const char* XDESC, const char* EDESC, const double* TLU, const double* TQP,
                    const double* MERIT, const double* OBJUSR, double* MERBAS, double* MERLST,
                    const char* PRBTYP, const char* SPCTYP, const double* XLB,
                    const double* XUB, const double* STEPB, const double* XBASE,
                    const double* XLAST, const int64_t* IVUSR, const int64_t* IEUSR,
                    const char* MODACT, const double* UOMFAC, const int64_t* IUOM,
                    const int64_t* IUOMT, int64_t BNDTYP_len, int64_t XDESC_len,
                    int64_t EDESC_len, int64_t PRBTYP_len, int64_t SPCTYP_len,
                    int64_t MODACT_len) QOR_NOEXCEPT;

/* The Jacobian data file, for a separate analysis program: the Jacobian and
 * the objective gradient in host units, the unit table, and the value,
 * type letters, description and name of every variable.  Its name
 * is JDIR + JNAME (or "FAIL" when ISTAT is not 1 on entry) + ".jdf", lower
 * case, at most 80 characters.
 * Write mode (JMODE not 1): the Jacobian rows 1..NEQ are left divided by
 * the scale factors of their columns, whether or not the file can be
 * written; ISTAT (1 after a converged solve) is unchanged unless the file
 * cannot be named, opened or written whole (-1, and no file is left).
 * Read mode (JMODE 1): the file back into the arrays (JROW the row of each
 * entry, the texts by position, XNAME upper case), the unit table of QORMDL
 * and QORUTB and NPLT of QORSPR; NJREAD the entries read; NMAX and NZMAX
 * the capacities.  ISTAT is unchanged on success, else -2 (no file) to -13
 * with a box on STD and OUT.
 * The six text lengths are those of JDIR, JNAME and one element of PRBTYP,
 * SPCTYP, XDESC and XNAME; a reader passes the writer's four. */
QOR_API void QOR_JDFFIL(const char* JDIR, const char* JNAME, int64_t* NEQ, double* JAC,
                        int64_t* JCOL, int64_t* JROW, const double* XSCALE, int64_t* NG,
                        double* GOBJ, int64_t* IOBJ, int64_t* NV, double* X,
                        const int64_t* IVUSR, char* PRBTYP, char* SPCTYP, char* XDESC,
                        char* XNAME, int64_t* NJREAD, const int64_t* NMAX,
                        const int64_t* NZMAX, const int64_t* JMODE, int64_t* ISTAT,
                        int64_t JDIR_len, int64_t JNAME_len, int64_t PRBTYP_len,
                        int64_t SPCTYP_len, int64_t XDESC_len, int64_t XNAME_len) QOR_NOEXCEPT;

/* The NCV largest violations among constraints 1..NCON (the first NEQ are
 * equations), sorted by decreasing value: VMAX(NCV) the violations, IMAX(NCV)
 * their constraint numbers, 0 in both for a slot left empty.  MODE 1
 * (scaled): |LAM(I) C(I)| / max(|F|, 1); any other MODE: |C(I)| for an
 * equation, max(0, -C(I)) for a bound slack.  A value enters only when it is
 * strictly larger than the smallest one kept; a violation of 0 or one that
 * is not a number never enters.  NCV below 1 keeps nothing. */
QOR_API void CVIMAX(const int64_t* NEQ, const int64_t* NCON, const int64_t* NCV, const double* C,
                    double* VMAX, const double* LAM, const double* F, const int64_t* MODE,
                    int64_t* IMAX) QOR_NOEXCEPT;

/* The scaled ranking of the M equations (CVIMAX mode 1) as a table to "ACT".
 * NCV other than 10 writes a line saying so to "STD,OUT" first; the ranking
 * then keeps at most 10.  IPRINT 0 writes nothing more.  IMAX and VMAX are
 * work arrays of NCV entries (10 at most are used).  The two text lengths
 * are those of one element of XDESC (30) and EDESC (65); descriptions are
 * read at the host numbers IEUSR. */
QOR_API void QORBND(const int64_t* M, const int64_t* NLB, const int64_t* NUB, const double* FOBJ,
                    const double* RESID, const double* ALAM, const int64_t* IPRINT,
                    const int64_t* ILB, const int64_t* IUB, const char* XDESC, const char* EDESC,
                    const int64_t* NCV, int64_t* IMAX, double* VMAX, const int64_t* NCON,
                    const int64_t* IVUSR, const int64_t* IEUSR, int64_t XDESC_len,
                    int64_t EDESC_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
