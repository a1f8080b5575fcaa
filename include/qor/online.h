/* QOR: on-line operator messages and the user communications file.
 *
 * Operator messages: QORMSG takes a seven-character message word and, by the
 * solution mode, shows a hibernation notice and waits for RETURN, asks the
 * operator whether to continue, or hands an error to the scheduler hook
 * QORSCH.  The solve entry sends "ERROR  " when the set-up of the problem
 * fails; a host may send the others.
 *
 * The user communications file qor.msg in the current directory: QORCOM,
 * called by the SQP iteration at the end of every iteration, reads its first
 * line, deletes it and applies the command found there.  Any process that
 * can write the current directory can therefore ABORT or CLOSE a running
 * solve, just as it can change the settings file qor.ini there, which is
 * read again at every fresh start of a solve: a host that runs solves in a
 * directory others may write should give each solve a directory of its own.
 *
 * QORSCH, QOR_BASONL and MVDONL are empty hooks with fixed argument lists.
 * A host may supply its own QORSCH: the library calls it through its
 * exported name, so the host's definition is the one called.
 */
#ifndef QOR_ONLINE_H
#define QOR_ONLINE_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* ---- Operator messages ------------------------------------------------------ */

/* Dispatch the message word MSG (its first 7 characters, compared exactly,
 * a shorter text read as padded with blanks) by the solution mode MODE
 * (0 OFF-LINE, 1 ON-LINE, 2 ON-LINE:B, 3 ON-LINE:C):
 *
 *   MSG        MODE 1           MODE 2              other modes
 *   "SLEEP  "  SLPONL           QOR_SLPOFL          nothing
 *   "WAKE-UP"  WKPONL (ISTAT)   QOR_WKPOFL (ISTAT)  nothing
 *   "ERROR  "  QORSCH           QORSCH              QORSCH when MODE > 0
 *
 * Any other word does nothing.  ICASE, IERRC and ISTART are handed on. */
QOR_API void QORMSG(const int64_t* ICASE, const int64_t* MODE, const char* MSG,
                    const int64_t* IERRC, int64_t* ISTAT, const int64_t* ISTART,
                    int64_t MSG_len) QOR_NOEXCEPT;

/* Hibernation: clear the console, send " Begin hibernation." and
 * " Press <RETURN> to continue." to the channel STD and read one line from
 * the default input unit.  The line is not looked at; the end of the input
 * ends the wait as RETURN does.  Every line of a message is a whole record,
 * so RETURN is pressed on the line after the prompt.  SLPONL (on-line) takes
 * ICASE, MODE and ISTART and uses none of them; QOR_SLPOFL is the off-line
 * form. */
QOR_API void SLPONL(const int64_t* ICASE, const int64_t* MODE,
                    const int64_t* ISTART) QOR_NOEXCEPT;
QOR_API void QOR_SLPOFL(void) QOR_NOEXCEPT;

/* Wake-up: send two empty lines, " Finished cycle... Scheduler alerted." and
 * the prompt " Please enter the STATUS (0=stop, 1=continue) " and read ISTAT
 * in free form from the default input unit (0 stop, 1 continue; the value is
 * not checked).  WKPONL sends the lines to the console (STD); QOR_WKPOFL
 * sends them to the solver report (OUT) and still waits on the console, so a
 * host without a console must not send "WAKE-UP" in mode 2.
 *
 * The answer is the first item of the first line that is not blank (blank
 * lines are passed over), ended by a blank, a comma or a slash.  An item that
 * is not an integer gives ISTAT 0 (stop) and one line to the same channel.
 * At the end of the input "End of input.  Program exit." is written on the
 * console and the process stops with a non-zero status after every unit is
 * flushed.  ICASE is not used. */
QOR_API void WKPONL(const int64_t* ICASE, int64_t* ISTAT) QOR_NOEXCEPT;
QOR_API void QOR_WKPOFL(const int64_t* ICASE, int64_t* ISTAT) QOR_NOEXCEPT;

/* ---- Empty hooks ---------------------------------------------------------------- */

/* Scheduler hook for "ERROR  ": the library's version does nothing. */
QOR_API void QORSCH(const int64_t* ICASE, const int64_t* MODE, const char* MSG,
                    const int64_t* IERRC, int64_t* ISTAT, int64_t MSG_len) QOR_NOEXCEPT;

/* On-line basis hook: 34 arguments, three of them texts, whose lengths
 * follow; none is read. */
QOR_API void QOR_BASONL(const void* A1, const void* A2, const void* A3, const void* A4,
                        const void* A5, const void* A6, const void* A7, const void* A8,
                        const void* A9, const void* A10, const void* A11, const void* A12,
                        const void* A13, const void* A14, const void* A15, const void* A16,
                        const void* A17, const void* A18, const void* A19, const void* A20,
                        const void* A21, const void* A22, const void* A23, const void* A24,
                        const void* A25, const void* A26, const void* A27, const void* A28,
                        const void* A29, const void* A30, const void* A31, const void* A32,
                        const void* A33, const void* A34, int64_t L1, int64_t L2,
                        int64_t L3) QOR_NOEXCEPT;

/* On-line model-data hook: four arguments, none read.  A caller may pass
 * more (and text lengths after them); the caller removes what it passed. */
QOR_API void MVDONL(const void* A1, const void* A2, const void* A3, const void* A4) QOR_NOEXCEPT;

/* ---- User communications file ------------------------------------------------- */

/* Look for qor.msg in the current directory; when it exists and can be
 * opened (on the shared unit MCD), read its first line (80 characters),
 * close the unit and delete the file, and apply the command at the start of
 * the line, compared exactly from column 1 (so "close" is no command):
 *
 *   ABORT    (5 characters)  INFO := 9 (abort); result 1
 *   CLOSE    (5 characters)  QP Iteration Parameter 0 and Objective
 *                            Convergence Tolerance 1.0, so the next
 *                            convergence test closes the run; result 2
 *   NOCREEP  (7 characters)  Creep Mode 0 and Creep Iterations 0; result 3
 *
 * Anything else, an empty file or a failed read: the file is deleted all the
 * same and the result is 0.  A missing qor.msg, or one that cannot be opened
 * (a directory, a file the process may not read, a file another unit holds),
 * is left as it is, the result is 0 and nothing is deleted.  The settings
 * changed by CLOSE and NOCREEP stay changed until a settings source gives
 * them again.  INFO changes only with ABORT. */
QOR_API int64_t QORCOM(int64_t* INFO) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
