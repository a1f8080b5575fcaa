/* QOR: the solve entry QOR_ZVKINT.
 *
 * A host solves a problem by calling QOR_ZVKINT again and again, by reverse
 * communication.  Before the first solve of the process: QOR_ZVKINIT; for
 * each problem: QOR_ZVKSIZ (sets the problem path), PPDFIL with MODE 1
 * (reads the problem-parameter file, fixes the LU work length), QOR_ZVKSIZ
 * again (the workspace lengths), then the solve; QOR_TIDY after it (see
 * qor/host.h and qor/ppd.h).  The first call of a solve passes INFO 20 and
 * IRQSTP 0, and FOBJ, GOBJ and HOBJ at the start point.  Every call that
 * returns INFO 1 leaves a request IREQ; the host answers it at the point X
 * and calls again with the same arguments (INFO and IRQSTP as they came
 * back), writing nothing but what the request asks for:
 *
 *   IREQ  1  the residuals r(X) into RESID(1..M)
 *   IREQ  9  the Jacobian values into JAC(1..NZ), in the pattern of JROW, JCOL
 *   IREQ 11  the objective value into FOBJ
 *   IREQ 12  the objective gradient into GOBJ(1..N), dense, zero off the
 *            objective variables
 *   IREQ 13  the diagonal of the objective Hessian into HOBJ(1..N)
 *
 * At every request X holds the current point in the host's units, and
 * JCOL(1..NZ) and JROW hold the host's pattern.  The solve ends with INFO 0
 * and IREQ 7 (solved) or a negative INFO (IREQ is then not set).  INFO 0
 * comes only at a point that passes the Solution Check (docs/settings.md):
 * every equation residual over the largest entry of its Jacobian row (at
 * least 1) and every bound violation at most the Residual Convergence
 * Tolerance and, with degrees of freedom, the gradient of the Lagrangian
 * off the active bounds and the active bounds' multipliers of the wrong
 * sign small (the square root of the Objective Convergence Tolerance,
 * relative to the objective gradient).
 *
 *   -1  the SQP ended with a QP failure code between -199 and -100
 *   -2  QP failure                    -3  line search or step control failure,
 *                                         or steps that no longer move a point
 *                                         that is not a solution
 *   -4  iteration limit               -5  abort: qor.msg ABORT, the operator's
 *                                         interrupt, or a model routine
 *   -6  SQP work arrays too short     -7  model failure inside a report
 *   -8  problem sizes out of the SQP's range
 *   -9  input error, refused with a box naming it (nothing of the problem is
 *       kept): more than 6500 units, N or M below 1, NZ, NOBJ or NMOD
 *       negative, a pattern, objective variable or host number out of range,
 *       a blank path or one holding a blank, a lower bound above its upper
 *       bound, workspaces too short, a failed set-up (the type
 *       letters, the degrees of freedom, the bounds), or at the first
 *       evaluation a residual or Jacobian value that is not a finite number
 *  -10  converged twice with a singular Jacobian
 *  -99  any other end (also out of memory)
 *
 * The problem.  N variables x(1..N) with bounds XLB <= x <= XUB, M equations
 * r(x) = 0, and (NOBJ > 0) an objective f(x) that the solve minimises over
 * the degrees of freedom of the solution case ICASE:
 *   0 RECONCILE   the reconciled (P/P) and decision (B/B) variables move,
 *                 the measured ones (first letter O) stay at their values
 *   1 OPTIMIZE    the optimised (O/O) and decision (B/B) variables move, the
 *                 parameters (first letter P) stay
 *   2 PARAMETER   square: the measured values and every P/P, B/B variable
 *                 stay, the parameters (P) are computed
 *   3 SIMULATE    square: the parameters and every O/O, B/B variable stay,
 *                 the measured ones (O) are computed
 * Each variable carries two type letters, PRBTYP and SPCTYP:
 *
 *   letters   shown   RECONCILE   OPTIMIZE    PARAMETER   SIMULATE
 *   N any     Const   fixed       fixed       fixed       fixed
 *   P         Param   computed    fixed       computed    fixed
 *   O         Meas    fixed       computed    fixed       computed
 *   B         Calc    computed    computed    computed    computed
 *   P P       Recon   decision    fixed       fixed       fixed
 *   O O       Optim   fixed       decision    fixed       fixed
 *   B B       Dec     decision    decision    fixed       fixed
 *
 * (P, O and B with a blank second letter; a constant's second letter should
 * be blank too, or it may be counted twice).  With NFIX the variables the
 * case fixes, exactly N-M-NFIX variables must be decisions of the case, or
 * the solve ends with INFO -9 and a box that gives both counts: in
 * PARAMETER and SIMULATE every variable but the computed ones is fixed, so
 * the computed ones must number exactly M.  A square problem (no decision
 * left) opens every bound and the trust region, and its start point is not
 * moved onto its bounds; otherwise a start value outside a bound of a
 * variable that is not fixed is moved onto the bound (reported on the
 * console and the active-bounds report; requests 11 and 12 then follow the
 * first Jacobian).
 *
 * Every solution case, SIMULATE too, issues requests 11, 12 and 13 (the
 * objective enters the line search).  A problem without objective (NOBJ 0)
 * answers them with FOBJ = 0, GOBJ(1..N) = 0 and HOBJ(1..N) = 0; leaving
 * the arrays as they were is enough when they held zeros.
 *
 * The multipliers.  At the end of a solve RW from L = QORPTR.LALAM (see
 * qor/blocks.h) holds M+2N entries (and two more of the library's):
 *   RW(L-1+i), i = 1..M     the multiplier of equation i: the rate at which
 *                           the optimal objective changes when equation i is
 *                           asked to hold r_i(x) = d instead of 0 (d f/d d);
 *   RW(L-1+M+j), j = 1..N   the lower bound of variable j,
 *   RW(L-1+M+N+j)           its upper bound: for an active bound its shadow
 *                           price in the host's units, the rate of change of
 *                           the optimal objective with the bound's value (so
 *                           an active upper bound of a minimisation is at most
 *                           0 and an active lower bound at least 0); 0 for a
 *                           bound that is not active.  A variable that the case
 *                           fixes has its price on its lower-bound entry.
 *
 * Arguments, as LAPACK documents them.  Integers are int64_t, reals double,
 * arrays 1-based in this text (element k at address + k-1); a text array is
 * a block of blank-padded elements of the length given, without terminator.
 * "Host number" is the host's own numbering: the host's texts of variable j
 * stand at IVUSR(j), those of equation i at IEUSR(i).
 *
 *  N       (input) INTEGER.  The number of variables.  N >= 1.
 *  M       (input) INTEGER.  The number of equations.  M >= 1.
 *  NZ      (input) INTEGER.  The number of Jacobian entries.  NZ >= 0.
 *  NOBJ    (input) INTEGER.  The number of objective variables.  NOBJ >= 0.
 *  ICASE   (input) INTEGER.  The solution case, 0 to 3 (above).  It always
 *          wins over the case of qor.ini or the problem-parameter file.
 *  IWARM   (input/output) INTEGER.  0: a cold start (the variables are scaled
 *          at the start point, the first requests are 1 and 9).  Not 0: a
 *          warm start from the scale factors and scaled Jacobian left in RW
 *          and JAC by the previous solve, which must have been of the same
 *          sizes, in this process, and solved (first request 1 only);
 *          otherwise, or when the start point is moved onto a bound, IWARM
 *          is set to 0 and the solve starts cold.
 *  X       (input/output) REAL array, dimension (N).  On entry the start
 *          point; at every request the current point; on exit the solution
 *          (the last point when the solve failed), in the host's units.
 *  XLB     (input) REAL array, dimension (N).  Lower bounds.  A bound beyond
 *          0.9 times the Infinite Bound setting (1e20 by default) is no bound:
 *          pass -1e20 for none.
 *  XUB     (input) REAL array, dimension (N).  Upper bounds; +1e20 for none.
 *          XLB(j) <= XUB(j) (refused otherwise).
 *  IOBJ    (input) INTEGER array, dimension (NOBJ).  The objective variables,
 *          each in 1..N and named once.  With NOBJ 0 it is not read but must
 *          be a valid address.
 *  FOBJ    (input/output) REAL.  The objective value: at the start point on
 *          the first call, then the host's answer to request 11.
 *  GOBJ    (input/output) REAL array, dimension (N).  The objective gradient:
 *          at the start point on the first call, then the host's answer to
 *          request 12, dense and zero off the objective variables.  The
 *          library multiplies the entries of the objective variables by its
 *          scale factors in place, so the host writes the whole gradient at
 *          every request 12.
 *  HOBJ    (input) REAL array, dimension (N).  The diagonal of the objective
 *          Hessian: at the start point on the first call, then at request
 *          13.  Only the entries of the objective variables are read, and
 *          only in the search modes ADVANCED and SCALED.
 *  JCOL    (input/workspace) INTEGER array, dimension (NZ+M).  The column
 *          (variable, 1..N) of each Jacobian entry, row by row, in
 *          JCOL(1..NZ); entries NZ+1..NZ+M are the library's.  Never change
 *          it during a solve.
 *  JROW    (input/workspace) INTEGER array, dimension (M+1).  Entry JROW(i)
 *          is the first entry of row (equation) i: JROW(1) = 1, JROW(i) <=
 *          JROW(i+1), JROW(M+1) = NZ+1.  Never change it during a solve.
 *  RESID   (input/output) REAL array, dimension (M+2N).  The host writes the
 *          residuals into RESID(1..M) at request 1; the rest is the
 *          library's (the bound slacks).
 *  JAC     (input/output) REAL array, dimension (NZ+M).  The host writes the
 *          Jacobian values JAC(1..NZ) at request 9, JAC(k) the derivative of
 *          the equation of row i (JROW(i) <= k < JROW(i+1)) by variable
 *          JCOL(k).  The library scales them in place and uses NZ+1..NZ+M;
 *          keep JAC unchanged for a warm start.
 *  PRBTYP  (input) CHARACTER*1 array, dimension (N), by host number.  The
 *          first type letter of each variable: N, P, O or B.
 *  SPCTYP  (input) CHARACTER*1 array, dimension (N), by host number.  The
 *          second letter: P, O, B or blank.
 *  IVUSR   (input) INTEGER array, dimension (N).  The host number of each
 *          variable, 1..N.  Messages and reports name a variable by it.
 *  IEUSR   (input) INTEGER array, dimension (M).  The host number of each
 *          equation, 1..M.
 *  XDESC   (input) CHARACTER*30 array, dimension (N), by host number.
 *          Variable descriptions (reports).
 *  EDESC   (input) CHARACTER*65 array, dimension (M), by host number.
 *          Equation descriptions (reports and the boxes of bad values).
 *  XNAME   (input) CHARACTER*65 array, dimension (N), by host number.
 *          Variable names (reports and boxes).
 *  DIRNAM  (input) CHARACTER*(DIRNAM_len).  The problem path: its first 255
 *          characters, from the first visible one, upper-cased; it may not
 *          be blank nor hold a blank.  The report files are named after it,
 *          in lower case, in SHRDIR: a bare name is best.
 *  NMOD    (input) INTEGER.  The number of units (models), 0..6500.  1 makes
 *          the whole problem one unit (only UNAME(1) is read of the unit
 *          arrays); 0 goes on without unit tables (one line on unit 20);
 *          2 or more reads the unit arrays below.
 *  NVARU   (input) INTEGER array, dimension (NMOD+1).  Variables per unit.
 *  NEQU    (input) INTEGER array, dimension (NMOD+1).  Equations per unit.
 *  IVPTR   (input) INTEGER array, dimension (NMOD+1).  First variable of
 *          each unit.
 *  IEPTR   (input) INTEGER array, dimension (NMOD+1).  First equation.
 *  IJPTR   (input) INTEGER array, dimension (NMOD+1).  First Jacobian entry.
 *          The unit arrays are taken as given when NMOD >= 2 (not checked).
 *  UNAME   (input) CHARACTER*32 array, dimension (NMOD+1).  Unit names;
 *          entry NMOD+1 names the objective pseudo-unit.
 *  LIW     (input) INTEGER.  The length of IW, at least what QOR_ZVKSIZ gave.
 *  LRW     (input) INTEGER.  The length of RW, likewise.
 *  LCW     (input) INTEGER.  The length of CW, likewise.
 *  IW      (workspace) INTEGER array, dimension (LIW).
 *  RW      (workspace/output) REAL array, dimension (LRW).  On exit it holds
 *          the multipliers (above); keep it unchanged for a warm start.
 *  CW      (workspace) CHARACTER*1 array, dimension (LCW).
 *          The three workspaces carry the solve between calls: pass the same
 *          ones, unchanged, on every call of one solve.
 *  IPARM   (input) INTEGER array, dimension (42).  Integer parameters: each
 *          element in its accepted range replaces one option at every fresh
 *          start; any other value leaves the option as the settings give it
 *          (an element at or above 99999999 writes an error text).  -1 is
 *          outside every range but those of IPARM(17), the Print Frequency,
 *          whose default it is, and IPARM(22), whose range -1..1 holds it
 *          (-1 there, with IPARM(23) -1, would make the line search
 *          iterations 1): the neutral array is -1 everywhere but 2 in
 *          IPARM(22), as examples/plant_host.c passes it.  IPARM(17) is also
 *          the print switch of the solve: 0 opens no report file and writes
 *          no banner.  IPARM(13) and IPARM(14) at 2 or above set the two
 *          work-space factors before the workspaces are sized.  qor.ini,
 *          read again at every fresh start, wins over IPARM.  The element
 *          of each option: docs/settings.md.
 *  RPARM   (input) REAL array, dimension (22).  Real parameters, as IPARM (an
 *          element at or above 1e34, or not a number, writes an error text);
 *          -1 everywhere is neutral.  RPARM(15..22), with IPARM(42), are the
 *          filter parameters of the line search, which have no default.
 *  UOMFAC  (input) REAL array, dimension (N+1).  The unit-of-measure factor of
 *          each variable, entry N+1 the objective's: under the executive the
 *          reports show x*UOMFAC(j), taken as expressed in unit IUOMT(j) and
 *          converted into the unit of IUOM(j).  Display only; 1 shows the
 *          values as they are.
 *  IUOM    (input) INTEGER array, dimension (N+1).  The unit-of-measure code
 *          of the display unit of each variable, entry N+1 the objective's
 *          (see qor/uom.h); 0 converts nothing.
 *  IREQ    (output) INTEGER.  The request, with INFO 1 (above); 7 when
 *          solved.
 *  IRQSTP  (input/output) INTEGER.  The sub-step of the current request,
 *          written on every return.  Pass 0 on the first call and afterwards
 *          what came back; the library keeps its own count and never reads
 *          it.
 *  INFO    (input/output) INTEGER.  On entry 20 starts a new solve, even
 *          while one waits for an answer; any other value resumes the solve
 *          in progress, or starts one when none is.  On exit 1 (a request is
 *          pending), 0 (solved) or a negative failure (above).
 *  IUOMT   (input) INTEGER array, dimension (N).  The unit number (1 the
 *          quantity's base unit) in which x*UOMFAC(j) is expressed.
 *  SHRDIR  (input) CHARACTER*(SHRDIR_len).  The directory of the report files
 *          shared with the host (trailing blanks dropped; blank: the current
 *          directory): the solver report <name>.qzslv and the active-bounds
 *          report <name>.qzact, open until QOR_TIDY.
 *  PRBTYP_len, SPCTYP_len, XDESC_len, EDESC_len, XNAME_len, UNAME_len,
 *  CW_len  (input, by value) the lengths of the text arguments; not read:
 *          the element lengths are the fixed ones above.
 *  DIRNAM_len, SHRDIR_len  (input, by value) the lengths of DIRNAM and
 *          SHRDIR.
 */
#ifndef QOR_SOLVE_H
#define QOR_SOLVE_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

QOR_API void QOR_ZVKINT(
    const int64_t* N, const int64_t* M, const int64_t* NZ, const int64_t* NOBJ,
    const int64_t* ICASE, int64_t* IWARM, double* X, const double* XLB, const double* XUB,
    const int64_t* IOBJ, double* FOBJ, double* GOBJ, double* HOBJ, int64_t* JCOL,
    int64_t* JROW, double* RESID, double* JAC, const char* PRBTYP, const char* SPCTYP,
    const int64_t* IVUSR, const int64_t* IEUSR, const char* XDESC, const char* EDESC,
    const char* XNAME, const char* DIRNAM, const int64_t* NMOD, const int64_t* NVARU,
    const int64_t* NEQU, const int64_t* IVPTR, const int64_t* IEPTR, const int64_t* IJPTR,
    const char* UNAME, const int64_t* LIW, const int64_t* LRW, const int64_t* LCW, int64_t* IW,
    double* RW, char* CW, const int64_t* IPARM, const double* RPARM, const double* UOMFAC,
    const int64_t* IUOM, int64_t* IREQ, int64_t* IRQSTP, int64_t* INFO, const int64_t* IUOMT,
    const char* SHRDIR, int64_t PRBTYP_len, int64_t SPCTYP_len, int64_t XDESC_len,
    int64_t EDESC_len, int64_t XNAME_len, int64_t DIRNAM_len, int64_t UNAME_len,
    int64_t CW_len, int64_t SHRDIR_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
