/* QOR: calling convention shared by every exported routine and data block.
 *
 * - Names are upper case, with C linkage.
 * - Ordinary arguments are passed by address; integers are int64_t, reals double.
 * - Every text argument is a blank-padded character array without terminator;
 *   its length follows by value as int64_t after the last ordinary argument,
 *   in the order of the text arguments.  A routine that returns text receives
 *   the address and length of its result first.
 * - A logical is an int64_t holding -1 (true) or 0 (false), tested on its
 *   lowest bit.
 * - Arrays are 1-based in the documentation and passed as the address of their
 *   first element; two-dimensional arrays are column-major.
 */
#ifndef QOR_API_H
#define QOR_API_H

#include <stdint.h>

#if defined(__GNUC__)
#define QOR_API __attribute__((visibility("default")))
#else
#define QOR_API
#endif

#ifdef __cplusplus
#define QOR_EXTERN_C_BEGIN extern "C" {
#define QOR_EXTERN_C_END }
#define QOR_NOEXCEPT noexcept
#else
#define QOR_EXTERN_C_BEGIN
#define QOR_EXTERN_C_END
#define QOR_NOEXCEPT
#endif

/* Logical values as they pass the interface. */
#define QOR_TRUE ((int64_t)-1)
#define QOR_FALSE ((int64_t)0)

#endif
