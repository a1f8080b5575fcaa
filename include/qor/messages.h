/* QOR: message output to channels.
 *
 * Every message is composed in the shared message buffer (40 lines of 132
 * characters) and sent to a comma list of channel words: STD (console), OUT
 * (solver report), ACT (active-bounds report), RPT (model report), ERR (error
 * channel).  The word INIT, an empty item or an empty list clears the buffer
 * and ends the list.  After every call the lines are free again.
 *
 * Column 1 of a line is its control character: blank for a normal line, "+"
 * for a progress line, "*" when column 1 belongs to the text.  A line whose
 * column 1 holds CHAR(8) and that has nothing visible is free.
 */
#ifndef QOR_MESSAGES_H
#define QOR_MESSAGES_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Send lines 1 to the last used one of LINES (NLINES texts of LINES_len
 * characters) to every channel of CHANNELS, 80 columns each, then clear the
 * lines.  Nothing is written while the print frequency IPRINT is 0. */
QOR_API void QOR_WRITE(const char* CHANNELS, char* LINES, const int64_t* NLINES,
                       int64_t CHANNELS_len, int64_t LINES_len) QOR_NOEXCEPT;

/* As QOR_WRITE, but the columns sent end at WIDTH (at most LINES_len), and the
 * print frequency does not silence it. */
QOR_API void QOR_WRITESZ(const char* CHANNELS, char* LINES, const int64_t* NLINES,
                         const int64_t* WIDTH, int64_t CHANNELS_len,
                         int64_t LINES_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
