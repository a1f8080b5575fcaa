/* QOR: keyword lines, fields and comma lists.
 *
 * A field has the form  key [ ( qualifier ) ] = value , with the value plain
 * or between apostrophes; commas, equals signs and parentheses between
 * apostrophes do not count.  A list whose last visible character on a line
 * is a comma continues on the next line that is neither a comment ("!" in
 * its first visible column) nor empty.  Columns are 1-based, 0 means none.
 * NERR is raised by 1 for each error and never reset; most errors also write
 * an error box to STD and OUT.
 */
#ifndef QOR_PARSE_H
#define QOR_PARSE_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Locate the parts of the field of LINE that starts in column IFS; LEND is
 * the last column of the text, NLINE the line number shown in messages.
 * KEYE: last column of the key (below IFS for an empty key); IQS, IQE: the
 * qualifier in parentheses; IVS, IVE: the value, without its apostrophes;
 * IFE: the last column before the field's comma. */
QOR_API void QOR_PARSEDB(const char* LINE, const int64_t* LEND, const int64_t* IFS, int64_t* KEYE,
                         int64_t* IQS, int64_t* IQE, int64_t* IVS, int64_t* IVE, int64_t* IFE,
                         const int64_t* NLINE, int64_t* NERR, int64_t LINE_len) QOR_NOEXCEPT;

/* As QOR_PARSEDB; MODE 1 is the option-buffer form, in which the field end
 * is found first and a field without an equals sign is a key alone
 * (KEYE = IFE, no error). */
QOR_API void QOR_PARSEBF(const char* LINE, const int64_t* LEND, const int64_t* IFS, int64_t* KEYE,
                         int64_t* IQS, int64_t* IQE, int64_t* IVS, int64_t* IVE, int64_t* IFE,
                         const int64_t* NLINE, const int64_t* MODE, int64_t* NERR,
                         int64_t LINE_len) QOR_NOEXCEPT;

/* Read the comma list whose first element the field parser found at
 * LINE(IVS:IVE), continued on further lines of unit LUN (none when LUN < 1),
 * and append its elements with user symbols replaced to BUF, separated by
 * commas; LBUF the used length of BUF.  LINE (80 columns), LEND, NLINE, IVS
 * and IVE follow the list. */
QOR_API void QOR_READBUF(const int64_t* LUN, char* LINE, int64_t* LEND, int64_t* NLINE,
                         int64_t* IVS, int64_t* IVE, char* BUF, int64_t* LBUF, int64_t* NERR,
                         int64_t LINE_len, int64_t BUF_len) QOR_NOEXCEPT;

/* As QOR_READBUF, but the elements are names stored in NAMES(1..MAXN)
 * (each cut to the element length); NNAME the number stored.  A single
 * value between apostrophes holding commas is one name. */
QOR_API void QOR_READNAME(const int64_t* LUN, char* LINE, int64_t* LEND, int64_t* NLINE,
                          int64_t* IVS, int64_t* IVE, char* NAMES, int64_t* NNAME,
                          const int64_t* MAXN, int64_t* NERR, int64_t LINE_len,
                          int64_t NAMES_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
