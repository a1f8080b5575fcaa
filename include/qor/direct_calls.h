/* QOR: the evaluation routines a host or a stand-alone driver calls
 * directly, the objective exits and the objective include generator.
 *
 * Call modes ICALL shared by the evaluation routines and the objective
 * routines: 1 initialise, 2 evaluate (the only mode in which a value is
 * returned), 3 and 4 report stages, 5 final report, 7 objective gradient,
 * 8 objective Hessian diagonal, 10 re-initialise.  A negative ICALL coming
 * back means that the user code asked to abort: the routines return at once
 * and do not retry.
 *
 * Under the executive (integer symbol EXE 1) the host answers the solver's
 * requests instead: CALCR and the objective shell refuse with an error box.
 * EXE is read at ICALL 1 (CALCF and QOR_OBJSHL also at 10) and kept; a
 * routine first called in another mode takes it as 0.
 */
#ifndef QOR_DIRECT_CALLS_H
#define QOR_DIRECT_CALLS_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* ---- Evaluation routines ----------------------------------------------------
 * Arguments are documented as in qor/solve.h; integers int64_t, reals double.
 */

/* CALCR: the residuals of every unit in the evaluation order (the host's
 * QORRES, one call per unit, with the current-unit context QORCUR naming the
 * unit), the connection equations at the end of them (CONNCT) and, at ICALL
 * 2, the bound residuals after them.  ICALL 1 also sets every Jacobian mode
 * to 1.  The time spent is added to TFUNC when ICALL is above 1.
 *
 *  N       (input) INTEGER.  Passed on to QORRES only.
 *  M       (input) INTEGER.  The number of equations, the NCONN connection
 *          equations last.
 *  NCONN   (input) INTEGER.  The number of connection equations, >= 0.
 *  X       (input) REAL array, dimension (N).  The point.
 *  F       (output) REAL array, dimension (M+NLB+NUB).  F(1..M) the
 *          residuals; at ICALL 2 also F(M+i) = X(ILB(i)) - BL(i) and
 *          F(M+NLB+i) = BU(i) - X(IUB(i)).
 *  ICONN   (input) INTEGER array, dimension (2,NCONN).  The pairs of
 *          variables the connection equations join.
 *  NLB     (input) INTEGER.  The number of lower-bound entries.
 *  NUB     (input) INTEGER.  The number of upper-bound entries.
 *  ILB     (input) INTEGER array, dimension (NLB).  The variable of each.
 *  IUB     (input) INTEGER array, dimension (NUB).
 *  BL      (input) REAL array, dimension (NLB).  The lower bounds.
 *  BU      (input) REAL array, dimension (NUB).  The upper bounds.
 *  ICALL   (input/output) INTEGER.  The call mode (above).  On exit negative
 *          when a unit aborted (its status; the model-abort box names the
 *          unit); -1 under the executive, with the box of an inconsistent
 *          residual call.
 */
QOR_API void CALCR(const int64_t* N, const int64_t* M, const int64_t* NCONN, const double* X,
                   double* F, const int64_t* ICONN, const int64_t* NLB, const int64_t* NUB,
                   const int64_t* ILB, const int64_t* IUB, const double* BL, const double* BU,
                   int64_t* ICALL) QOR_NOEXCEPT;

/* CONNCT: the connection equations F(M-NCONN+i) = X(ICONN(2i-1)) -
 * X(ICONN(2i)), i = 1..NCONN.
 *
 *  M       (input) INTEGER.  The number of equations.
 *  NCONN   (input) INTEGER.  The number of connection equations.
 *  X       (input) REAL array.  The point.
 *  F       (output) REAL array, dimension (M).  Only F(M-NCONN+1..M) is set.
 *  ICONN   (input) INTEGER array, dimension (2,NCONN).
 */
QOR_API void CONNCT(const int64_t* M, const int64_t* NCONN, const double* X, double* F,
                    const int64_t* ICONN) QOR_NOEXCEPT;

/* CALCF: the objective value: from the user objective routines (QOR_QOROB1
 * IOBUSR 1) or the value of variable IOBVAR (read only when it is in 1..N),
 * negated for a maximisation (IOBSNS 0), plus the penalty of the active soft
 * bounds.
 *
 *  N       (input) INTEGER.  The number of variables.
 *  X       (input) REAL array, dimension (N).  The point.
 *  FOBJ    (output) REAL.  The objective, set only at ICALL 2.
 *  ICALL   (input/output) INTEGER.  The call mode; 5 writes the objective
 *          line of the final report to RPT with the value of the last
 *          evaluation.  Negative on exit when the user routine aborted.
 */
QOR_API void CALCF(const int64_t* N, const double* X, double* FOBJ, int64_t* ICALL) QOR_NOEXCEPT;

/* CALCFG: the objective gradient times the scale factors: analytic when the
 * user routine offers it, else by forward differences with the step PERT *
 * (|x| + DEROFF) (Numerical Derivative Offset).  A user routine that answers
 * IANL 2 gets a comparison table of both on OUT.
 *
 *  N       (input) INTEGER.  The number of variables.
 *  IOBJ    (input) INTEGER array, dimension (NOBJ).  The objective variables.
 *  NOBJ    (input) INTEGER.  Their number; 0 gives a zero gradient.
 *  X       (input/workspace) REAL array, dimension (N).  The point; perturbed
 *          one element at a time and left as it came, after an abort too.
 *  XSCALE  (input) REAL array, dimension (N).  The variable scale factors.
 *  PERT    (input) REAL.  The relative step.
 *  GOBJ    (output) REAL array, dimension (N).  The gradient times XSCALE,
 *          zero off the objective variables.
 *  ICALL   (input/output) INTEGER.  Pass 2; negative on exit when the user
 *          routine aborted.
 */
QOR_API void CALCFG(const int64_t* N, const int64_t* IOBJ, const int64_t* NOBJ, double* X,
                    const double* XSCALE, const double* PERT, double* GOBJ,
                    int64_t* ICALL) QOR_NOEXCEPT;

/* CALCFG2: the objective Hessian diagonal times the squared scale factors:
 * the start value of the search mode everywhere, replaced at the objective
 * variables by the analytic values, or by central second differences (at
 * least 1e-6) when ISTEP is above 1.  IANL 2 writes the comparison table.
 *
 *  N, IOBJ, NOBJ, X, XSCALE, PERT  as for CALCFG.
 *  HOBJ    (output) REAL array, dimension (N).  The diagonal.
 *  ISTEP   (input) INTEGER.  The search mode 0..3.
 *  ICALL   (input/output) INTEGER.  Pass 2; negative on exit on an abort.
 */
QOR_API void CALCFG2(const int64_t* N, const int64_t* IOBJ, const int64_t* NOBJ, double* X,
                     const double* XSCALE, const double* PERT, double* HOBJ,
                     const int64_t* ISTEP, int64_t* ICALL) QOR_NOEXCEPT;

/* QOR_OBJSHL: the objective shell: the user objective routines (QOR_OBJFCN)
 * in mode ICALL; under the executive it refuses with a box.
 *
 *  ICALL   (input/output) INTEGER.  The call mode; 7 the gradient, 8 the
 *          Hessian diagonal (HOBJ starts at the start value of ISTEP).  -1 on
 *          exit when the user routine asked to abort.
 *  N       (input) INTEGER.  The number of variables.
 *  X       (input) REAL array, dimension (N).  The point.
 *  XSCALE  (input) REAL array, dimension (N).  The scale factors.
 *  FOBJ    (output) REAL.  The objective.
 *  IANL    (output) INTEGER.  0 no analytic derivative, 1 analytic, 2 analytic
 *          and compare with the differences.
 *  ISTEP   (input) INTEGER.  The search mode.
 *  NOBJ    (input) INTEGER.  The number of objective variables.
 *  IOBJ    (input) INTEGER array, dimension (NOBJ).
 *  GOBJ    (output) REAL array, dimension (N).  At ICALL 7, the analytic
 *          gradient times XSCALE at the objective variables.
 *  HOBJ    (output) REAL array, dimension (N).  At ICALL 8, the diagonal
 *          times XSCALE squared at the objective variables.
 */
QOR_API void QOR_OBJSHL(int64_t* ICALL, const int64_t* N, const double* X, const double* XSCALE,
                        double* FOBJ, int64_t* IANL, const int64_t* ISTEP, const int64_t* NOBJ,
                        const int64_t* IOBJ, double* GOBJ, double* HOBJ) QOR_NOEXCEPT;

/* CALCJ: column fill of the row-compressed Jacobian: for each row r of
 * IROW1..IROW2, the first entry p whose column c = JCOL(p) has ICOLKY(c) =
 * KEYV gets JAC(p) = DROW(r) / DIV(c); a row without one is left alone.
 *
 *  IROW1, IROW2  (input) INTEGER.  The rows.
 *  JCOL    (input) INTEGER array.  The column of each entry.
 *  JROW    (input) INTEGER array, dimension (IROW2+1).  The row starts.
 *  ICOLKY  (input) INTEGER array.  The key of each column.
 *  KEYV    (input) INTEGER.  The key looked for.
 *  DIV     (input) REAL array.  The divisor of each column.
 *  DROW    (input) REAL array, dimension (IROW2).  The value of each row.
 *  JAC     (input/output) REAL array.  The entries filled.
 */
QOR_API void CALCJ(const int64_t* IROW1, const int64_t* IROW2, const int64_t* JCOL,
                   const int64_t* JROW, const int64_t* ICOLKY, const int64_t* KEYV,
                   const double* DIV, const double* DROW, double* JAC) QOR_NOEXCEPT;

/* CALCRG: four arguments, not read; no effect. */
QOR_API void CALCRG(void* A1, void* A2, void* A3, void* A4) QOR_NOEXCEPT;

/* QOR_GETVNAME: character function, the name of variable J: 63 characters of
 * the host's character workspace (QOR_CWINFO) blank-padded to RES_len.
 *
 *  RES     (output) CHARACTER*(RES_len).  The name.
 *  RES_len (input, by value) INTEGER.  Its length.
 *  J       (input) INTEGER.  The variable.
 */
QOR_API void QOR_GETVNAME(char* RES, int64_t RES_len, const int64_t* J) QOR_NOEXCEPT;

/* ---- Objective exits -------------------------------------------------------- */

/* The user objective routine of the solution case ICASE: OPTOBJ for
 * OPTIMIZE and SIMULATE (1, 3), PAROBJ for RECONCILE and PARAMETER; both at
 * ICALL 1; neither at ICALL 7 and 8 (no derivatives: IANL stays as passed,
 * so the caller differentiates).  FOBJ is set to 0 first.  IABORT -1 when
 * the routine returned a negative mode. */
QOR_API void QOR_OBJFCN(const int64_t* ICASE, const int64_t* ICALL, const int64_t* N,
                        const double* X, double* FOBJ, int64_t* IANL, const int64_t* NOBJ,
                        const int64_t* IOBJ, double* GOBJ, double* HOBJ,
                        int64_t* IABORT) QOR_NOEXCEPT;

/* The user objective routines.  The library's own versions give the
 * objective 0 (FOBJ 0 at ICALL 2); a host or a user replaces them by
 * defining them with this argument list: set FOBJ at ICALL 2, return ICALL
 * negative to abort the run. */
QOR_API void OPTOBJ(const int64_t* N, const double* X, double* FOBJ, int64_t* ICALL) QOR_NOEXCEPT;
QOR_API void PAROBJ(const int64_t* N, const double* X, double* FOBJ, int64_t* ICALL) QOR_NOEXCEPT;

/* ---- Objective include generator -------------------------------------------- */

/* Write the include file PATH.POB (KIND 1, PARAMETER) or PATH.OOB (KIND 2,
 * OPTIMIZE) in the current directory: one statement "<name> = X(i)" for each
 * variable i whose FLAGS(i) is "*", with the first 21 (names with ":" at
 * character 22 of the first name) or 41 characters of XNAME(i).  A name
 * that begins with a digit is written with an "X" before it, and XNAME(i)
 * is changed to that name when nothing of it is lost.  A flagged name that
 * is blank, or that holds anything but letters, digits and underscores,
 * gets no statement and a line on STD, and makes IERR -1.  The file is
 * written under a temporary name and takes its own name only when IERR is
 * 1; otherwise a file of that name from before is left as it was.  IERR 1 on
 * success, -1 on failure (also for another KIND, or a file that cannot be
 * written). */
QOR_API void OBJINC(const int64_t* N, const char* FLAGS, char* XNAME, const int64_t* KIND,
                    const char* PATH, int64_t* IERR, int64_t FLAGS_len, int64_t XNAME_len,
                    int64_t PATH_len) QOR_NOEXCEPT;

/* A flattened identifier KEY_NAME_i_j into the key KEY and the indexed name
 * NAME(i,j): the key is the text before the first underscore (blank without
 * one), the name the text after it up to the first blank, where every
 * underscore followed by a digit becomes "(" (the first) or "," and a ")"
 * closes the list.  A name with no room left for the ")" is given
 * unconverted. */
QOR_API void GETKEY(const char* ID, char* KEY, char* NAME, int64_t ID_len, int64_t KEY_len,
                    int64_t NAME_len) QOR_NOEXCEPT;

/* LAYOUT 0 when character 22 of NAME is ":" (name, colon, further text),
 * else 1. */
QOR_API void EXTDTR(const char* NAME, int64_t* LAYOUT, int64_t NAME_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
