/* QOR: the output side of a solve: the output set-up with its report
 * files and banners, the solution report with its stages, the closing
 * statistics, the template report and the Jacobian data file.
 */
#ifndef QOR_REPORTS_H
#define QOR_REPORTS_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* The output set-up of a run.  IPROG 0 the solver, 1 the sparsity-detection
 * program (its console banner, no files), other values neither.  INAME 1
 * establishes the problem name (PRBNAM, LPRBNM of QORNAM; PLTA of QORPLT
 * under the executive): under the executive from PNAME, else from qor.dsp
 * in the current directory (line 1 the path, line 2 the report base name),
 * else from the console; under the executive a blank PNAME never prompts:
 * qor.dsp names the problem or a box refuses it and no file is opened.
 * LPNAME returns the position of the first blank of the base name (its
 * length + 1 when it has none); other INAME values keep PNAME and LPNAME as
 * passed.  With IPFREQ not 0 the solver report <name>.out (unit OUT) and the
 * active-bounds report <name>.act (unit ACT) are opened, a unit still
 * connected being closed first, each with its banner; under the executive
 * they are SHRDIR\<name>.qzslv and .qzact (SHRDIR without its trailing
 * blanks).  RPTFILE 1 also opens the model report <name>.rpt on unit RPT.
 * A file that cannot be opened gives a WARNING box on STD naming it, and
 * its channel writes nothing.  PNAME holds the last file name built on
 * return. */
QOR_API void DEVOUT(const int64_t* IPROG, const int64_t* INAME, char* PNAME, int64_t* LPNAME,
                    const int64_t* IPFREQ, const char* SHRDIR, int64_t PNAME_len,
                    int64_t SHRDIR_len) QOR_NOEXCEPT;

/* The client banner: six lines of two 39-character cells straight to unit
 * IUNIT (not through the message buffer, whatever the print frequency). */
QOR_API void QOR_CLNT(const int64_t* IUNIT) QOR_NOEXCEPT;

/* The progress report (INFO below 1) or the final report (INFO above 0) of
 * iteration ITER, X in host units, to the channels ACT, OUT, STD and (with
 * RPTFILE 1) RPT.  Out: NXTRPT := ITER + |IPRINT|; with IPRINT not 0 the
 * report stage JSTAT of QORINF := 3 at ITER 0, else 5 for the final report,
 * else 4, handed to QOR_PLTRPT (a copy) and, outside the executive, to
 * CALCF and CALCR; at ITER 1 MERBAS := MERLST := MERIT.  INFO becomes 7
 * when a model routine aborts during the report.  For a maximisation
 * (IOBSNS 0) the report shows -FOBJ and the negated multipliers; ALAM
 * leaves as it came.  The six text lengths are those of one element of
 * BNDTYP, XDESC, EDESC, PRBTYP, SPCTYP and MODACT. */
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

/* The closing statistics of a solve: sizes and sparsity to OUT, the split of
 * the elapsed time to STD and OUT (and RPT with RPTFILE 1).  TSTART of
 * QORTIM holds the elapsed seconds afterwards (at least 1e-4). */
QOR_API void MATSTS(void) QOR_NOEXCEPT;

/* The template report of the problem path NAME at report stage ISTAT (a
 * copy of the stage; every counted error adds 1 to it).  Only stage 5 (the
 * final report) acts: the report format file NAME.FMT (the name part cut
 * to 16 characters), when it exists, is read and its commands carried out
 * -- TEXT, PAGE, SKIP, ECHO, TRAC, DELI, ENCL, OPEN, APPEND, CLOSE,
 * INCLUDE (5 nested at most), FORMAT, ATTRIBUTE and WRITE -- writing to the
 * model report unit RPT or to the output file the template opened.  A
 * template may not open a file the library holds (the files open on a
 * unit, qor.ini, qor.msg, qor.dsp, the data files the library opened):
 * such an open fails, counted, with its box on STD and OUT.  Without a
 * report format file nothing is written. */
QOR_API void QOR_PLTRPT(const char* NAME, int64_t* ISTAT, int64_t NAME_len) QOR_NOEXCEPT;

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

/* The attribute getter of the template report: one attribute of the
 * variable VREF names, "[unit_]variable[.suffix]".  The suffix (three
 * characters after the first "." outside quotes, upper-cased into ASFX)
 * sets IATTR: 1 VAL, 2 LB, 3 UB, 4 SB, 5 DES, 6 NAM, 7 CDS, 8 BND, 9 PRB,
 * 10 SPC, 11 POB, 12 OOB, 13 PRT, 14 ILB, 15 IUB, 16 IUC, 17 SPE, 18 CHG,
 * 19 INI, 20 SWT, 21 SHP, 22 ACT; another suffix leaves IATTR as passed, and
 * a code outside 1..22 gives the value alone.  VREF comes back blank from
 * its "." on.  AVALUE (0 at entry) the value or the number asked for, ATEXT
 * (blank) the text, AINT (9999) the integer; read from the host's
 * workspaces through QOR_WINFO, QOR_IWINFO and QOR_CWINFO at the QORPTR
 * words, the variable found by QOR_VNSRCH.  Result: the variable's position
 * in its unit (> 0); -1 with IERR 1 (no name), 2 (unit not found) or 3
 * (variable not found, also whenever the host has not linked its own name
 * search and workspace readers), each with an ERROR box on STD and OUT;
 * -2 with IERR 4 when the unit, or the workspace word of the attribute (0:
 * the host's layout does not hold it), is not available; -5 when no
 * soft-bound weight can be given.  The units resolved are forgotten at
 * every fresh start. */
QOR_API int64_t QOR_GETATTR(char* VREF, int64_t* IATTR, char* ASFX, double* AVALUE, char* ATEXT,
                            int64_t* AINT, int64_t* IERR, int64_t VREF_len, int64_t ASFX_len,
                            int64_t ATEXT_len) QOR_NOEXCEPT;

/* The position of the last occurrence of PAT in TXT up to its visible
 * length (for a left-aligned text, its last visible character); 0 when
 * there is none or PAT is empty. */
QOR_API int64_t QOR_LINDEX(const char* TXT, const char* PAT, int64_t TXT_len,
                           int64_t PAT_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
