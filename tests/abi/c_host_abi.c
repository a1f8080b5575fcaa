/* A host written in C that sees only qor.h and links only libqor.so.
 *
 * It sets the defaults and reads them back from two exported blocks and a
 * named unit number, opens a report file on a unit of its own through the
 * host utility layer, sends a boxed message through QOR_WRITE and checks
 * the exact 80-column records that arrive. */
#include <stdio.h>
#include <string.h>
#include <stdlib.h>

#include "qor.h"
#include "support/c_check.h"

#define NL 40
#define LL 132

static void put(char lines[NL][LL], int i, const char* text) {
  memset(lines[i - 1], ' ', LL);
  memcpy(lines[i - 1], text, strlen(text));
}

int main(void) {
  QOR_SETDEF();
  CHECK(QOR_INT("STD", 3) == 73, "QOR_INT(STD) = %lld", (long long)QOR_INT("STD", 3));
  CHECK(QOR_INT("out", 3) == 70, "QOR_INT(out)");
  CHECK(QOR_INT("NONE", 4) == -1, "QOR_INT(NONE)");
  CHECK(QORPM3.MAXIT == 50, "QORPM3.MAXIT = %lld", (long long)QORPM3.MAXIT);
  /* The sparse layer's block, read by position as a host reads it. */
  CHECK(QORPRT.LUSTRA == 1 && QORPRT.LUATHR == 2.0, "QORPRT words 3 and 5 = %lld, %g",
        (long long)QORPRT.LUSTRA, QORPRT.LUATHR);

  /* The solver report file, opened by the host on the OUT unit. */
  const char* fname = "c_host_abi_report.txt";
  int64_t out = QOR_INT("OUT", 3), ierr = 0;
  ZVK_SHARE_OPENEW(fname, &out, &ierr, (int64_t)strlen(fname));
  CHECK(ierr == 0, "ZVK_SHARE_OPENEW ierr = %lld", (long long)ierr);

  /* A box in the host's own message buffer, sent to the channel OUT. */
  char lines[NL][LL];
  for (int i = 1; i <= NL; i++) {
    memset(lines[i - 1], ' ', LL);
    lines[i - 1][0] = 8; /* free line */
  }
  put(lines, 1, " ");
  put(lines, 2, "               +---------------------- ERROR ----------------------+");
  put(lines, 3, " ");
  put(lines, 4, "                 A message from a C host.");
  put(lines, 5, " ");
  put(lines, 6, "               +---------------------------------------------------+");
  int64_t nl = NL;
  QOR_WRITE("OUT", &lines[0][0], &nl, 3, LL);
  ZVK_FLUSH_UNIT(&out);

  /* The buffer is free again after the call. */
  CHECK(lines[0][0] == 8 && lines[1][1] == ' ', "buffer not cleared");

  FILE* f = fopen(fname, "rb");
  CHECK(f != NULL, "report file missing");
  if (f) {
    char buf[4096];
    size_t n = fread(buf, 1, sizeof buf, f);
    fclose(f);
    CHECK(n == 6 * 81, "report holds %zu bytes, want %d", n, 6 * 81);
    for (size_t r = 0; r < 6 && (r + 1) * 81 <= n; r++) {
      CHECK(buf[r * 81 + 80] == '\n', "record %zu is not 80 columns", r + 1);
    }
    if (n >= 2 * 81)
      CHECK(memcmp(buf + 81, "               +---------------------- ERROR ----------------------+      ", 74) == 0,
            "frame line differs");
  }
  remove(fname);
  if (failures == 0) printf("C host: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
