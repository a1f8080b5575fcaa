/* QOR: clock, date and version; console prompts and screen.
 *
 * The clock counts seconds from the start of 22 December 1989 (local time,
 * Julian day number 2447883).  Dates and times come from one reading of the
 * system clock, so a date and the time of day never belong to different
 * days.  The console is the unit of the channel STD; answers are read from
 * the default input unit.  Nothing here runs a shell or another program.
 */
#ifndef QOR_CONSOLE_H
#define QOR_CONSOLE_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* ---- Clock, date and version ----------------------------------------------- */

/* T := seconds since the start of the epoch day; the time of day is summed in
 * single precision (about a hundredth of a second within a day). */
QOR_API void QOR_CLOCK(double* T) QOR_NOEXCEPT;

/* Julian day number of the date DAY-MONTH-YEAR (each quotient truncated
 * toward zero). */
QOR_API double QOR_JULIAN(const int64_t* DAY, const int64_t* MONTH,
                          const int64_t* YEAR) QOR_NOEXCEPT;

/* DATE (11 characters) := the current date as " d-MON-yyyy"; " 1-JAN-1990"
 * on a platform without a date service. */
QOR_API void SYSDAT2K(char* DATE, int64_t DATE_len) QOR_NOEXCEPT;

/* DATE (9 characters) := the current date as " d-MON-yy". */
QOR_API void SYSDAT(char* DATE, int64_t DATE_len) QOR_NOEXCEPT;

/* TIME (8 characters) := the time of day as "hh:mm:ss" (hour right-aligned);
 * left alone on a platform without a clock service. */
QOR_API void SYSTIM(char* TIME, int64_t TIME_len) QOR_NOEXCEPT;

/* Keep the platform code; no other effect. */
QOR_API void SYSSET(void) QOR_NOEXCEPT;

/* TEXT := the version text ("3.50 -0"), cut or blank-padded; fills the
 * version record. */
QOR_API void QOR_VERSION(char* TEXT, int64_t TEXT_len) QOR_NOEXCEPT;

/* ---- Console prompts and screen ------------------------------------------- */

/* Text function: write " PROMPT [DEFAULT] : " on the console (PROMPT blank:
 * "Enter string") and read one line.  A blank answer takes DEFAULT; the
 * answer is returned left-trimmed and in upper case (quoted text kept).  At
 * the end of the input "End of input.  Program exit." is written and the
 * process stops with a non-zero status after every unit is flushed. */
QOR_API void QOR_CHARANS(char* RES, int64_t RES_len, const char* PROMPT, const char* DEFAULT,
                         int64_t PROMPT_len, int64_t DEFAULT_len) QOR_NOEXCEPT;

/* Wait for Enter (nothing under the executive). */
QOR_API void QOR_PAUSE(void) QOR_NOEXCEPT;

/* LEN := the last visible position of the output layout FMT; on consoles that
 * cannot keep a line open (platforms 4, 5, 7) the closing ",$)" becomes ")"
 * and LEN is 2 less. */
QOR_API void GENFMT(char* FMT, int64_t* LEN, int64_t FMT_len) QOR_NOEXCEPT;

/* Write a page break (a record holding the form feed) on IUNIT. */
QOR_API void QOR_PAGE(const int64_t* IUNIT) QOR_NOEXCEPT;

/* Clear the console screen when the console is a terminal (not when the
 * switch NOCL is 1). */
QOR_API void QOR_CLRSCRN(void) QOR_NOEXCEPT;
QOR_API void SYSCLR(void) QOR_NOEXCEPT;

/* Reverse video on the consoles of platforms 2 and 3. */
QOR_API void SYSGRH(void) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
