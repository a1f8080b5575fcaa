/* A host written in C that solves problems through the solve entry as a
 * user's host does: it sees only qor.h and links only libqor.so.
 *
 * Call sequence: QOR_ZVKINIT once; per problem QOR_ZVKSIZ (which sets the
 * problem path), PPDFIL mode 1, QOR_ZVKSIZ again for the lengths it
 * allocates, then QOR_ZVKINT from INFO 20 and IRQSTP 0, answering requests
 * 1, 9, 11, 12 and 13 until INFO is 0 or negative, and QOR_TIDY.  At every
 * request it checks that the Jacobian pattern is its own and X finite, and
 * it counts the requests of each code.
 *
 * - The paraboloid on a line (minimise x3 with x1 + x2 = 1 and
 *   x3 = x1^2 + x2^2, OPTIMIZE) reaches (0.5, 0.5, 0.5), and again from a
 *   warm start whose first request is residuals only.
 *   The solver and active-bounds reports are left in the directory.
 * - The square pair x1 + x2 = 3, x1 - x2 = 1 (SIMULATE) reaches (2, 1).
 * - Bad input, each case ending in INFO -9 with its box on the console.
 * - Its own QORRES is the unit routine the library calls: after a solve,
 *   which filled the unit table from the host's arguments, the direct-call
 *   residual routine reaches it for the one unit the problem has.
 *
 * It runs in a fresh directory of its own, with no settings file there. */
#define _GNU_SOURCE
#include <ftw.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "qor.h"
#include "support/c_check.h"

/* ---- the console history the library writes under the executive */

static char history[1 << 16];
static size_t history_len = 0;

void ZVKHIS_WRITE(const char* TEXT, int64_t TEXT_len) {
  for (int64_t i = 0; i < TEXT_len && history_len + 1 < sizeof history; i++)
    history[history_len++] = TEXT[i];
  history[history_len] = '\0';
}

static void forget_history(void) {
  history_len = 0;
  history[0] = '\0';
}

/* ---- the problems */

enum { MAXN = 4, MAXM = 4, MAXNZ = 8 };

typedef struct {
  const char* name;
  int64_t n, m, nz, nobj, icase;
  int64_t jrow[MAXM + 1], jcol[MAXNZ], iobj[MAXN];
  double x0[MAXN], xlb[MAXN], xub[MAXN];
  const char *prb, *spc;
  void (*residuals)(const double* x, double* r);
  void (*jacobian)(const double* x, double* j);
  double (*objective)(const double* x);
  void (*gradient)(const double* x, double* g);
} Problem;

static void para_res(const double* x, double* r) {
  r[0] = x[0] + x[1] - 1;
  r[1] = x[2] - (x[0] * x[0] + x[1] * x[1]);
}
static void para_jac(const double* x, double* j) {
  j[0] = 1, j[1] = 1, j[2] = -2 * x[0], j[3] = -2 * x[1], j[4] = 1;
}
static double para_obj(const double* x) { return x[2]; }
static void para_grad(const double* x, double* g) {
  (void)x;
  g[0] = 0, g[1] = 0, g[2] = 1;
}

static void pair_res(const double* x, double* r) {
  r[0] = x[0] + x[1] - 3;
  r[1] = x[0] - x[1] - 1;
}
static void pair_jac(const double* x, double* j) {
  (void)x;
  j[0] = 1, j[1] = 1, j[2] = 1, j[3] = -1;
}
static double zero_obj(const double* x) {
  (void)x;
  return 0;
}
static void zero_grad(const double* x, double* g) {
  (void)x;
  g[0] = g[1] = 0;
}

static const Problem paraboloid = {
    "paraboloid on a line", 3, 2, 5, 1, 1, {1, 3, 6}, {1, 2, 1, 2, 3}, {3},
    {0, 0, 0}, {-10, -10, -1e20}, {10, 10, 1e20}, "OBB", "O  ",
    para_res, para_jac, para_obj, para_grad};
static const Problem square_pair = {
    "square pair", 2, 2, 4, 0, 3, {1, 3, 5}, {1, 2, 1, 2}, {0},
    {0, 0}, {-1e20, -1e20}, {1e20, 1e20}, "BB", "  ",
    pair_res, pair_jac, zero_obj, zero_grad};

/* ---- the host's arrays of one problem */

typedef struct {
  const Problem* p;
  int64_t n, m, nz, nobj, icase, iwarm, nmod;
  double x[MAXN], xlb[MAXN], xub[MAXN], fobj, gobj[MAXN], hobj[MAXN];
  int64_t iobj[MAXN], jcol[MAXNZ + MAXM], jrow[MAXM + 1];
  double resid[MAXM + 2 * MAXN], jac[MAXNZ + MAXM];
  char prbtyp[MAXN], spctyp[MAXN];
  int64_t ivusr[MAXN], ieusr[MAXM];
  char xdesc[30 * MAXN], edesc[65 * MAXM], xname[65 * MAXN];
  char dirnam[32];
  int64_t nvaru[2], nequ[2], ivptr[2], ieptr[2], ijptr[2];
  char uname[64];
  int64_t liw, lrw, lcw;
  int64_t* iw;
  double* rw;
  char* cw;
  int64_t iparm[42];
  double rparm[22];
  double uomfac[MAXN];
  int64_t iuom[MAXN], iuomt[MAXN];
  int64_t ireq, irqstp, info;
  char shrdir[1];
  long counts[14];
  long requests;
  int first_request;
  int pattern_changed, x_not_finite;
} Host;

static void set_up(Host* h, const Problem* p) {
  memset(h, 0, sizeof *h);
  h->p = p;
  h->n = p->n, h->m = p->m, h->nz = p->nz, h->nobj = p->nobj, h->icase = p->icase, h->nmod = 1;
  for (int64_t j = 0; j < p->n; j++) {
    h->x[j] = p->x0[j], h->xlb[j] = p->xlb[j], h->xub[j] = p->xub[j];
    h->prbtyp[j] = p->prb[j], h->spctyp[j] = p->spc[j];
    h->ivusr[j] = j + 1, h->uomfac[j] = 1, h->iuomt[j] = 1;
  }
  for (int64_t i = 0; i < p->m; i++) h->ieusr[i] = i + 1;
  memcpy(h->iobj, p->iobj, sizeof h->iobj);
  memcpy(h->jrow, p->jrow, sizeof h->jrow);
  memcpy(h->jcol, p->jcol, sizeof p->jcol);
  h->fobj = p->objective(h->x);
  p->gradient(h->x, h->gobj);
  memset(h->xdesc, ' ', sizeof h->xdesc);
  memset(h->edesc, ' ', sizeof h->edesc);
  memset(h->xname, ' ', sizeof h->xname);
  memset(h->dirnam, ' ', sizeof h->dirnam);
  memcpy(h->dirnam, "TESTP", 5);
  memset(h->uname, ' ', sizeof h->uname);
  memcpy(h->uname, "TESTP", 5);
  memcpy(h->uname + 32, "OBJFCN", 6);
  /* Parameters that leave every option as the settings give it. */
  for (int k = 0; k < 42; k++) h->iparm[k] = -1;
  h->iparm[21] = 2;
  for (int k = 0; k < 22; k++) h->rparm[k] = -1;
  h->shrdir[0] = '.';
}

static void allocate(Host* h) {
  free(h->iw), free(h->rw), free(h->cw);
  h->iw = calloc((size_t)h->liw, sizeof *h->iw);
  h->rw = calloc((size_t)h->lrw, sizeof *h->rw);
  h->cw = malloc((size_t)h->lcw);
  memset(h->cw, ' ', (size_t)h->lcw);
}

static void size_workspaces(Host* h) {
  int64_t unused = 0, na = h->n, nb = h->nz, mode = 1, ierr = 0;
  QOR_ZVKSIZ(&h->n, &h->m, &h->nz, &unused, h->dirnam, h->iparm, &h->liw, &h->lrw, &h->lcw,
             (int64_t)sizeof h->dirnam);
  PPDFIL(&na, &nb, &mode, &ierr);
  CHECK(ierr == 0, "%s: PPDFIL gave IERR %lld", h->p->name, (long long)ierr);
  QOR_ZVKSIZ(&h->n, &h->m, &h->nz, &unused, h->dirnam, h->iparm, &h->liw, &h->lrw, &h->lcw,
             (int64_t)sizeof h->dirnam);
  allocate(h);
}

static void call(Host* h) {
  QOR_ZVKINT(&h->n, &h->m, &h->nz, &h->nobj, &h->icase, &h->iwarm, h->x, h->xlb, h->xub, h->iobj,
             &h->fobj, h->gobj, h->hobj, h->jcol, h->jrow, h->resid, h->jac, h->prbtyp, h->spctyp,
             h->ivusr, h->ieusr, h->xdesc, h->edesc, h->xname, h->dirnam, &h->nmod, h->nvaru,
             h->nequ, h->ivptr, h->ieptr, h->ijptr, h->uname, &h->liw, &h->lrw, &h->lcw, h->iw,
             h->rw, h->cw, h->iparm, h->rparm, h->uomfac, h->iuom, &h->ireq, &h->irqstp,
             &h->info, h->iuomt, h->shrdir, 1, 1, 30, 65, 65, (int64_t)sizeof h->dirnam, 32, 1,
             (int64_t)sizeof h->shrdir);
}

static void answer(Host* h) {
  const Problem* p = h->p;
  if (memcmp(h->jrow, p->jrow, (size_t)(p->m + 1) * sizeof *h->jrow) != 0 ||
      memcmp(h->jcol, p->jcol, (size_t)p->nz * sizeof *h->jcol) != 0)
    h->pattern_changed = 1;
  for (int64_t j = 0; j < p->n; j++)
    if (!isfinite(h->x[j])) h->x_not_finite = 1;
  if (h->requests == 0) h->first_request = (int)h->ireq;
  h->requests++;
  if (h->ireq >= 0 && h->ireq < 14) h->counts[h->ireq]++;
  switch (h->ireq) {
    case 1: p->residuals(h->x, h->resid); break;
    case 9: p->jacobian(h->x, h->jac); break;
    case 11: h->fobj = p->objective(h->x); break;
    case 12: p->gradient(h->x, h->gobj); break;
    case 13: memset(h->hobj, 0, sizeof h->hobj); break;
    default: CHECK(0, "%s: unknown request %lld", p->name, (long long)h->ireq);
  }
}

/* From INFO 20 to the end of the solve. */
static void solve(Host* h) {
  h->info = 20;
  h->irqstp = 0;
  h->requests = 0;
  memset(h->counts, 0, sizeof h->counts);
  for (int k = 0; k < 5000; k++) {
    call(h);
    if (h->info != 1) break;
    answer(h);
  }
  QOR_TIDY();
}

static void check_solved(const Host* h, const double* want, const char* what) {
  CHECK(h->info == 0 && h->ireq == 7, "%s%s: INFO %lld IREQ %lld, want 0 and 7", h->p->name, what,
        (long long)h->info, (long long)h->ireq);
  for (int64_t j = 0; j < h->n; j++)
    CHECK(fabs(h->x[j] - want[j]) < 1e-6, "%s%s: x%lld = %.10g, want %g", h->p->name, what,
          (long long)(j + 1), h->x[j], want[j]);
  CHECK(!h->pattern_changed, "%s%s: the Jacobian pattern was changed at a request", h->p->name,
        what);
  CHECK(!h->x_not_finite, "%s%s: X was not finite at a request", h->p->name, what);
  CHECK(h->counts[1] > 0, "%s%s: no residual request", h->p->name, what);
  printf("%s%s: %ld requests (1: %ld, 9: %ld, 11: %ld, 12: %ld, 13: %ld)\n", h->p->name, what,
         h->requests, h->counts[1], h->counts[9], h->counts[11], h->counts[12], h->counts[13]);
}

/* ---- the host's unit routine */

static long unit_calls = 0;
static int64_t unit_k = 0, unit_nmod = 0, unit_meq = 0;
static char unit_name[33];

void QORRES(const int64_t* N, const int64_t* MEQ, const int64_t* NVARU, const int64_t* NEQU,
            void* W5, const int64_t* IVPTR, const int64_t* IEPTR, const int64_t* IJPTR, void* W9,
            void* W10, void* W11, const double* X, double* F, void* W14, const int64_t* K,
            const int64_t* NMOD, const char* CMDL, const char* MTYP, void* W19,
            const char* SUBTYP, int64_t* ISTAT, int64_t CMDL_len, int64_t MTYP_len,
            int64_t SUBTYP_len) {
  (void)N, (void)NVARU, (void)NEQU, (void)W5, (void)IVPTR, (void)IEPTR, (void)IJPTR, (void)W9;
  (void)W10, (void)W11, (void)W14, (void)MTYP, (void)W19, (void)SUBTYP, (void)MTYP_len;
  (void)SUBTYP_len;
  unit_calls++;
  unit_k = *K, unit_nmod = *NMOD, unit_meq = *MEQ;
  size_t len = CMDL_len < 32 ? (size_t)CMDL_len : 32;
  memcpy(unit_name, CMDL, len);
  unit_name[len] = '\0';
  para_res(X, F);
  *ISTAT = 0;
}

/* After a solve of the paraboloid the unit table holds its one unit, named
 * after the host's UNAME(1): the direct-call residual routine hands it to
 * the host's QORRES. */
static void unit_routine_is_the_hosts(const Host* h) {
  QOREXE.LEXEC = QOR_FALSE; /* direct calls run outside the executive */
  int64_t nconn = 0, iconn[2] = {0, 0}, nlb = 0, nub = 0, ilb[1] = {0}, iub[1] = {0};
  double bl[1] = {0}, bu[1] = {0}, x[3] = {0.25, 0.5, 1.0}, f[2] = {-1, -1};
  int64_t icall = 1;
  CALCR(&h->n, &h->m, &nconn, x, f, iconn, &nlb, &nub, ilb, iub, bl, bu, &icall);
  icall = 2;
  unit_calls = 0;
  CALCR(&h->n, &h->m, &nconn, x, f, iconn, &nlb, &nub, ilb, iub, bl, bu, &icall);
  CHECK(unit_calls == 1, "the host's QORRES was called %ld times, want once", unit_calls);
  CHECK(unit_k == 1 && unit_nmod == 1, "QORRES got unit %lld of %lld, want 1 of 1",
        (long long)unit_k, (long long)unit_nmod);
  CHECK(strncmp(unit_name, "TESTP ", 6) == 0, "QORRES got the unit name \"%s\"", unit_name);
  CHECK(icall == 2, "CALCR ended with ICALL %lld", (long long)icall);
  CHECK(fabs(f[0] - (-0.25)) < 1e-15 && fabs(f[1] - (1.0 - 0.3125)) < 1e-15,
        "CALCR gave F = (%g, %g)", f[0], f[1]);
  QOREXE.LEXEC = QOR_TRUE;
}

/* ---- bad input */

typedef struct {
  const char* what;
  void (*spoil)(Host* h);
} BadCase;

static void more_units(Host* h) { h->nmod = 6501; }
static void no_variables(Host* h) { h->n = 0; }
static void no_equations(Host* h) { h->m = 0; }
static void short_real_workspace(Host* h) { h->lrw -= 1; }
static void short_integer_workspace(Host* h) { h->liw -= 1; }
static void short_character_workspace(Host* h) { h->lcw -= 1; }
static void first_row_start(Host* h) { h->jrow[0] = 2; }
static void last_row_start(Host* h) { h->jrow[h->m] = h->nz; }
static void column_outside(Host* h) { h->jcol[0] = h->n + 1; }
static void objective_outside(Host* h) { h->iobj[0] = 0; }
static void host_number_outside(Host* h) { h->ivusr[0] = -4; }
static void blank_path(Host* h) { memset(h->dirnam, ' ', sizeof h->dirnam); }
static void no_decision_variable(Host* h) { h->spctyp[0] = ' ', h->prbtyp[0] = 'B'; }

static void bad_input_is_refused(void) {
  static const BadCase cases[] = {
      {"more units than the tables hold", more_units},
      {"no variables", no_variables},
      {"no equations", no_equations},
      {"RW one word short", short_real_workspace},
      {"IW one word short", short_integer_workspace},
      {"CW one character short", short_character_workspace},
      {"first row start not 1", first_row_start},
      {"last row start not NZ+1", last_row_start},
      {"column index beyond N", column_outside},
      {"objective variable 0", objective_outside},
      {"host number below 1", host_number_outside},
      {"blank problem path", blank_path},
      {"no decision variable of the case", no_decision_variable},
  };
  for (size_t c = 0; c < sizeof cases / sizeof cases[0]; c++) {
    Host h;
    set_up(&h, &paraboloid);
    size_workspaces(&h);
    cases[c].spoil(&h);
    forget_history();
    h.info = 20;
    h.irqstp = 0;
    call(&h);
    CHECK(h.info == -9, "%s: INFO %lld, want -9", cases[c].what, (long long)h.info);
    CHECK(strstr(history, "ERROR") != NULL, "%s: no error box on the console", cases[c].what);
    QOR_TIDY();
    free(h.iw), free(h.rw), free(h.cw);
  }
}

/* ---- the run */

static char work_dir[] = "/tmp/qor_solve_host_XXXXXX";

static void enter_fresh_directory(void) {
  if (mkdtemp(work_dir) == NULL || chdir(work_dir) != 0) {
    CHECK(0, "cannot enter a fresh directory");
    exit(1);
  }
}

static int remove_entry(const char* path, const struct stat* sb, int flag, struct FTW* ftw) {
  (void)sb, (void)flag, (void)ftw;
  return remove(path);
}

static void leave_directory(void) {
  if (chdir("/") == 0) nftw(work_dir, remove_entry, 8, FTW_DEPTH | FTW_PHYS);
}

int main(void) {
  enter_fresh_directory();
  QOR_ZVKINIT();

  Host a;
  set_up(&a, &paraboloid);
  size_workspaces(&a);
  CHECK(a.lrw == 602 && a.liw == 491 && a.lcw == 53, "sizes %lld %lld %lld, want 602 491 53",
        (long long)a.lrw, (long long)a.liw, (long long)a.lcw);
  solve(&a);
  const double want_a[3] = {0.5, 0.5, 0.5};
  check_solved(&a, want_a, "");
  CHECK(a.first_request == 1, "paraboloid: first request %d, want 1", a.first_request);
  CHECK(a.counts[9] > 0, "paraboloid: no Jacobian request");
  /* The solver and active-bounds reports stand in the shared directory. */
  CHECK(access("testp.qzslv", F_OK) == 0, "paraboloid: no solver report testp.qzslv");
  CHECK(access("testp.qzact", F_OK) == 0, "paraboloid: no active-bounds report testp.qzact");

  /* A warm re-solve keeps the workspaces, the Jacobian and the residuals. */
  for (int j = 0; j < 3; j++) a.x[j] = 0;
  a.fobj = para_obj(a.x);
  a.iwarm = 1;
  solve(&a);
  check_solved(&a, want_a, ", warm");
  CHECK(a.iwarm == 1, "paraboloid, warm: IWARM became %lld", (long long)a.iwarm);
  CHECK(a.first_request == 1, "paraboloid, warm: first request %d, want 1", a.first_request);
  unit_routine_is_the_hosts(&a);
  free(a.iw), free(a.rw), free(a.cw);

  Host b;
  set_up(&b, &square_pair);
  size_workspaces(&b);
  solve(&b);
  const double want_b[2] = {2, 1};
  check_solved(&b, want_b, "");
  free(b.iw), free(b.rw), free(b.cw);

  bad_input_is_refused();
  leave_directory();

  if (failures == 0) printf("C host of the solve entry: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
