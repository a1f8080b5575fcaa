/* QOR: strings and numbers from text.
 *
 * Texts are fixed-length, blank-padded character arrays; positions count from
 * 1.  "Visible" means a code above 32.  STRLEN, STRLENB, NEXTC, NEXTB, LTRIM,
 * GETKEYW and DOT2BAR take every code up to 32 as blank; STRIM, SLENTH, ATOI
 * and ATOD take only the blank (32).  UPPER, LOWER and QINDEX leave text
 * between single quotes alone.  Text functions receive the address and length
 * of their result first and fill exactly that length.
 */
#ifndef QOR_STRINGS_H
#define QOR_STRINGS_H

#include "qor_api.h"

QOR_EXTERN_C_BEGIN

/* Visible length: last visible position - first visible position + 1 (0 when none). */
QOR_API int64_t QOR_STRLEN(const char* STR, int64_t STR_len) QOR_NOEXCEPT;
/* Last visible position (0 when none). */
QOR_API int64_t QOR_STRLENB(const char* STR, int64_t STR_len) QOR_NOEXCEPT;

/* First position at or after IPOS holding a visible character / a code <= 32;
 * 0 when none or IPOS lies beyond the end. */
QOR_API int64_t QOR_NEXTC(const char* STR, const int64_t* IPOS, int64_t STR_len) QOR_NOEXCEPT;
QOR_API int64_t QOR_NEXTB(const char* STR, const int64_t* IPOS, int64_t STR_len) QOR_NOEXCEPT;

/* Text function: the next word of STR at or after POS with the character that
 * ends it; POS moves past it (unchanged when no word is left). */
QOR_API void QOR_GETKEYW(char* RES, int64_t RES_len, const char* STR, int64_t* POS,
                         int64_t STR_len) QOR_NOEXCEPT;

/* Text function: STR from its first visible character on. */
QOR_API void QOR_LTRIM(char* RES, int64_t RES_len, const char* STR, int64_t STR_len) QOR_NOEXCEPT;

/* Text functions: STR in upper / lower case outside quoted text. */
QOR_API void QOR_UPPER(char* RES, int64_t RES_len, const char* STR, int64_t STR_len) QOR_NOEXCEPT;
QOR_API void QOR_LOWER(char* RES, int64_t RES_len, const char* STR, int64_t STR_len) QOR_NOEXCEPT;

/* Text function: A from its first to its last visible character, then at once
 * B from its first visible character on. */
QOR_API void QOR_CONCAT(char* RES, int64_t RES_len, const char* A, const char* B, int64_t A_len,
                        int64_t B_len) QOR_NOEXCEPT;

/* First position of SUB in STR outside quoted text (0 when none). */
QOR_API int64_t QOR_QINDEX(const char* STR, const char* SUB, int64_t STR_len,
                           int64_t SUB_len) QOR_NOEXCEPT;

/* Logical: QOR_TRUE when C(1) is a digit 0-9 (false for an empty C). */
QOR_API int64_t QOR_ISDIGIT(const char* C, int64_t C_len) QOR_NOEXCEPT;

/* The leading decimal integer of STR (saturated at the int64 limits). */
QOR_API int64_t QOR_ATOI(const char* STR, int64_t STR_len) QOR_NOEXCEPT;
/* The leading decimal number of STR: ((s*m)/f) * 10**(t*e). */
QOR_API double QOR_ATOD(const char* STR, int64_t STR_len) QOR_NOEXCEPT;

/* Remove the leading blanks of STR(1:N) in place. */
QOR_API void QOR_STRIM(const int64_t* N, char* STR, int64_t STR_len) QOR_NOEXCEPT;
/* L becomes the last position other than a blank within STR(1:L). */
QOR_API void SLENTH(int64_t* L, const char* STR, int64_t STR_len) QOR_NOEXCEPT;
/* "." and code 0 become "_" between the first and last visible character. */
QOR_API void QOR_DOT2BAR(char* STR, int64_t STR_len) QOR_NOEXCEPT;

QOR_EXTERN_C_END

#endif
