/* An example host: sets the library's defaults, reads a few named symbols
 * and sends a boxed message to the console through the message channels.
 *
 * Build and run it with scripts/example. */
#include <stdio.h>
#include <string.h>

#include "qor.h"

#define NL 40
#define LL 132

static void put(char lines[NL][LL], int i, const char* text) {
  memset(lines[i - 1], ' ', LL);
  memcpy(lines[i - 1], text, strlen(text));
}

int main(void) {
  QOR_SETDEF();

  printf(" console unit STD = %lld, solver report OUT = %lld, scratch pool starts at LUN1 = %lld\n",
         (long long)QOR_INT("STD", 3), (long long)QOR_INT("OUT", 3), (long long)QOR_INT("LUN1", 4));
  printf(" iteration limit MAXIT = %lld, print frequency IPRINT = %lld\n", (long long)QORPM3.MAXIT,
         (long long)QORPM3.IPRINT);
  fflush(stdout);

  char lines[NL][LL];
  for (int i = 1; i <= NL; i++) {
    memset(lines[i - 1], ' ', LL);
    lines[i - 1][0] = 8; /* a free line */
  }
  put(lines, 1, " ");
  put(lines, 2, "               +------------------- INFORMATION -------------------+");
  put(lines, 3, " ");
  put(lines, 4, "                 The library is loaded and its defaults are set.");
  put(lines, 5, " ");
  put(lines, 6, "               +---------------------------------------------------+");
  int64_t nl = NL;
  QOR_WRITE("STD", &lines[0][0], &nl, 3, LL);
  int64_t std_unit = QOR_INT("STD", 3);
  ZVK_FLUSH_UNIT(&std_unit);
  return 0;
}
