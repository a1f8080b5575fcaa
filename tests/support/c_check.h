/* The check of the C host programs: a failed condition prints its message
 * on stderr and counts in `failures`; the program ends with the count. */
#ifndef QOR_TESTS_SUPPORT_C_CHECK_H
#define QOR_TESTS_SUPPORT_C_CHECK_H

#include <stdio.h>

static int failures = 0;
#define CHECK(cond, ...)                       \
  do {                                         \
    if (!(cond)) {                             \
      fprintf(stderr, "FAILED: " __VA_ARGS__); \
      fprintf(stderr, "\n");                   \
      failures++;                              \
    }                                          \
  } while (0)

#endif
