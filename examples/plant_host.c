/* A host program that solves three small plant problems through QOR's
 * solve entry, the way a plant modelling program drives the library:
 *
 *   LOADS  (OPTIMIZE)   share a load between two units at least cost, with
 *                       the first unit at its capacity;
 *   TANK   (SIMULATE)   the steady state of a tank with a valve and a leak,
 *                       a square system;
 *   FLOWS  (RECONCILE)  three measured flows adjusted to close their balance.
 *
 * For each problem it prints the solution, the shadow prices and the status,
 * and leaves the solver report and the active-bounds report of the solve in
 * the working directory.  Copy solve() for a host of your own: it holds the
 * whole call sequence.
 *
 * Every argument of the library is passed by address; integers are int64_t,
 * reals double; index values (row starts, columns, objective variables) count
 * from 1.  A text array is a block of blank-padded fixed-length elements
 * whose element length follows as the last arguments. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qor.h"

enum { NIPARM = 42, NRPARM = 22, XDESC_LEN = 30, EDESC_LEN = 65, XNAME_LEN = 65, UNAME_LEN = 32 };

/* A problem as the host holds it.  Variables and equations are numbered
 * from 1 in the library's arrays and from 0 in C. */
struct problem {
  const char* name;   /* the problem path: a bare upper-case name; the reports take it in lower case */
  int64_t icase;      /* 0 RECONCILE, 1 OPTIMIZE, 2 PARAMETER, 3 SIMULATE */
  int64_t n, m, nz;   /* variables, equations, Jacobian entries */
  int64_t nobj;       /* objective variables */
  const char* letters; /* two type letters per variable, PRBTYP and SPCTYP (see below) */
  const char* const* xname; /* variable names */
  const char* const* edesc; /* equation descriptions */
  const double *x0, *xlb, *xub; /* start point and bounds; +-1e20 is no bound */
  const int64_t* jrow; /* M+1 row starts into the Jacobian entries */
  const int64_t* jcol; /* NZ column numbers, row by row */
  const int64_t* iobj; /* NOBJ objective variable numbers */
  void (*residuals)(const double* x, double* r);
  void (*jacobian)(const double* x, double* jac);
  /* The objective, its dense gradient (zero off the objective variables)
   * and the diagonal of its Hessian; NULL when there is none. */
  void (*objective)(const double* x, double* f, double* g, double* h);
};

/* The type letters: the first of N (constant), P (parameter),
 * O (measured or optimised), B (calculated); the second says in which case
 * the variable is a degree of freedom: P/P is reconciled in RECONCILE,
 * O/O optimised in OPTIMIZE, B/B a decision in both.  The letters must
 * declare exactly N-M-NFIX decisions for the case, NFIX the variables the
 * case fixes (a constant, a parameter in OPTIMIZE, a measured value in
 * RECONCILE); SIMULATE and PARAMETER problems are square.  The table of
 * every pair in every case is in qor/solve.h. */

/* ---- LOADS: minimise C = L1^2 + 2 L2^2 with L1 + L2 = 1 and L1 <= 0.4.
 * Unconstrained, the optimum would be L1 = 2/3; the capacity bound holds
 * it at L1 = 0.4, L2 = 0.6, C = 0.88.  The cost C is a variable of its own,
 * the objective variable. */
static const char* const loads_x[] = {"L1 load of unit 1", "L2 load of unit 2", "C total cost"};
static const char* const loads_e[] = {"load balance", "cost"};
static const double loads_x0[] = {0.2, 0.8, 1.32};
static const double loads_lb[] = {0.0, 0.0, -1e20};
static const double loads_ub[] = {0.4, 10.0, 1e20};
static const int64_t loads_jrow[] = {1, 3, 6};
static const int64_t loads_jcol[] = {1, 2, 1, 2, 3};
static const int64_t loads_iobj[] = {3};

static void loads_r(const double* x, double* r) {
  r[0] = x[0] + x[1] - 1.0;
  r[1] = x[2] - (x[0] * x[0] + 2.0 * x[1] * x[1]);
}
static void loads_j(const double* x, double* jac) {
  jac[0] = 1.0, jac[1] = 1.0;                                /* row 1: L1, L2 */
  jac[2] = -2.0 * x[0], jac[3] = -4.0 * x[1], jac[4] = 1.0; /* row 2: L1, L2, C */
}
static void loads_f(const double* x, double* f, double* g, double* h) {
  *f = x[2];
  g[0] = 0.0, g[1] = 0.0, g[2] = 1.0;
  h[0] = 0.0, h[1] = 0.0, h[2] = 0.0;
}

/* ---- TANK: inflow 3 = outflow q + leak 0.2 h, and the valve q^2 = 4 h.
 * The solution is h = 1.75445, q = 2.64911. */
static const char* const tank_x[] = {"h level", "q outflow"};
static const char* const tank_e[] = {"mass balance", "valve"};
static const double tank_x0[] = {1.0, 1.0};
static const double tank_lb[] = {0.0, 0.0};
static const double tank_ub[] = {1e20, 1e20};
static const int64_t tank_jrow[] = {1, 3, 5};
static const int64_t tank_jcol[] = {1, 2, 1, 2};

static void tank_r(const double* x, double* r) {
  r[0] = 3.0 - x[1] - 0.2 * x[0];
  r[1] = x[1] * x[1] - 4.0 * x[0];
}
static void tank_j(const double* x, double* jac) {
  jac[0] = -0.2, jac[1] = -1.0;
  jac[2] = -4.0, jac[3] = 2.0 * x[1];
}

/* ---- FLOWS: F1 = F2 + F3, measured 10.0, 6.3 and 4.1 with standard
 * deviations 0.2, 0.1 and 0.1; minimise the sum of the squared
 * standardised adjustments.  The solution is F1 = 10.26667,
 * F2 = 6.23333, F3 = 4.03333. */
static const char* const flows_x[] = {"F1 feed", "F2 product", "F3 purge"};
static const char* const flows_e[] = {"flow balance"};
static const double flows_meas[] = {10.0, 6.3, 4.1};
static const double flows_sd[] = {0.2, 0.1, 0.1};
static const double flows_lb[] = {0.0, 0.0, 0.0};
static const double flows_ub[] = {100.0, 100.0, 100.0};
static const int64_t flows_jrow[] = {1, 4};
static const int64_t flows_jcol[] = {1, 2, 3};
static const int64_t flows_iobj[] = {1, 2, 3};

static void flows_r(const double* x, double* r) { r[0] = x[0] - x[1] - x[2]; }
static void flows_j(const double* x, double* jac) {
  (void)x;
  jac[0] = 1.0, jac[1] = -1.0, jac[2] = -1.0;
}
static void flows_f(const double* x, double* f, double* g, double* h) {
  *f = 0.0;
  for (int j = 0; j < 3; j++) {
    const double w = 1.0 / (flows_sd[j] * flows_sd[j]);
    const double d = x[j] - flows_meas[j];
    *f += w * d * d;
    g[j] = 2.0 * w * d;
    h[j] = 2.0 * w;
  }
}

static const struct problem problems[] = {
    {"LOADS", 1, 3, 2, 5, 1, "O" "O" "B " "B ", loads_x, loads_e, loads_x0, loads_lb, loads_ub,
     loads_jrow, loads_jcol, loads_iobj, loads_r, loads_j, loads_f},
    {"TANK", 3, 2, 2, 4, 0, "B " "B ", tank_x, tank_e, tank_x0, tank_lb, tank_ub, tank_jrow,
     tank_jcol, NULL, tank_r, tank_j, NULL},
    {"FLOWS", 0, 3, 1, 3, 3, "PP" "PP" "B ", flows_x, flows_e, flows_meas, flows_lb, flows_ub,
     flows_jrow, flows_jcol, flows_iobj, flows_r, flows_j, flows_f},
};

/* The meaning of a final INFO. */
static const char* status_text(int64_t info) {
  switch (info) {
    case 0: return "solved";
    case -1: return "QP failure code -199..-100";
    case -2: return "QP failure";
    case -3: return "line search or step control failure";
    case -4: return "iteration limit";
    case -5: return "aborted (qor.msg, operator interrupt or model abort)";
    case -6: return "SQP work array too small";
    case -7: return "model failure inside a report";
    case -8: return "problem sizes out of range";
    case -9: return "input error";
    case -10: return "converged twice with a singular Jacobian";
    default: return "untrapped end";
  }
}

/* Copy a C string into a blank-padded fixed-length text element. */
static void put_text(char* element, size_t len, const char* s) {
  size_t k = strlen(s);
  if (k > len) k = len;
  memset(element, ' ', len);
  memcpy(element, s, k);
}

/* Solve one problem from its start point; returns the final INFO. */
static int64_t solve(const struct problem* p) {
  const int64_t n = p->n, m = p->m, nz = p->nz, nobj = p->nobj, icase = p->icase;
  const int64_t nmod = 1; /* one unit holds every equation */
  const size_t un = (size_t)n, um = (size_t)m, unz = (size_t)nz;

  /* Parameters that leave every option at its setting (qor.ini, the
   * problem-parameter file <name>.ppd or the default): -1 everywhere but
   * element 22, whose range holds -1. */
  int64_t iparm[NIPARM];
  double rparm[NRPARM];
  for (int k = 0; k < NIPARM; k++) iparm[k] = -1;
  for (int k = 0; k < NRPARM; k++) rparm[k] = -1.0;
  iparm[22 - 1] = 2;

  /* Sizing: the first call sets the problem path, PPDFIL reads the
   * problem-parameter file named after it (a missing one counts as empty),
   * and the second call gives the lengths of the three workspaces. */
  char dirnam[255];
  put_text(dirnam, sizeof dirnam, p->name);
  int64_t unused = 0, liw = 0, lrw = 0, lcw = 0, ierr = 0, mode = 1;
  QOR_ZVKSIZ(&n, &m, &nz, &unused, dirnam, iparm, &liw, &lrw, &lcw, (int64_t)sizeof dirnam);
  PPDFIL(&n, &nz, &mode, &ierr);
  if (ierr != 0) fprintf(stderr, "%s: the problem-parameter file could not be read\n", p->name);
  QOR_ZVKSIZ(&n, &m, &nz, &unused, dirnam, iparm, &liw, &lrw, &lcw, (int64_t)sizeof dirnam);

  /* The problem arrays.  The library works in place: JAC and JCOL need room
   * for NZ+M entries, RESID for M+2N; every array is handed over unchanged
   * on every call of one solve. */
  double* x = calloc(un, sizeof *x);
  double* gobj = calloc(un, sizeof *gobj);
  double* hobj = calloc(un, sizeof *hobj);
  double* work_g = calloc(un, sizeof *work_g);
  double* work_h = calloc(un, sizeof *work_h);
  double* resid = calloc(um + 2 * un, sizeof *resid);
  double* jac = calloc(unz + um, sizeof *jac);
  int64_t* jcol = calloc(unz + um, sizeof *jcol);
  int64_t* jrow = calloc(um + 1, sizeof *jrow);
  int64_t* ivusr = calloc(un, sizeof *ivusr);
  int64_t* ieusr = calloc(um, sizeof *ieusr);
  char* prbtyp = malloc(un);
  char* spctyp = malloc(un);
  char* xdesc = malloc(un * XDESC_LEN);
  char* xname = malloc(un * XNAME_LEN);
  char* edesc = malloc(um * EDESC_LEN);
  double* uomfac = calloc(un + 1, sizeof *uomfac);
  int64_t* iuom = calloc(un + 1, sizeof *iuom);
  int64_t* iuomt = calloc(un, sizeof *iuomt);
  int64_t* iw = calloc((size_t)liw, sizeof *iw);
  double* rw = calloc((size_t)lrw, sizeof *rw);
  char* cw = malloc((size_t)lcw);
  if (!x || !gobj || !hobj || !work_g || !work_h || !resid || !jac || !jcol || !jrow || !ivusr ||
      !ieusr || !prbtyp || !spctyp || !xdesc || !xname || !edesc || !uomfac || !iuom || !iuomt ||
      !iw || !rw || !cw) {
    fprintf(stderr, "%s: out of memory\n", p->name);
    exit(EXIT_FAILURE);
  }
  memset(cw, ' ', (size_t)lcw);
  for (int64_t j = 0; j < n; j++) {
    x[j] = p->x0[j];
    ivusr[j] = j + 1; /* the host's own number of each variable */
    prbtyp[j] = p->letters[2 * j];
    spctyp[j] = p->letters[2 * j + 1];
    put_text(xdesc + j * XDESC_LEN, XDESC_LEN, p->xname[j]);
    put_text(xname + j * XNAME_LEN, XNAME_LEN, p->xname[j]);
    uomfac[j] = 1.0; /* shown in the units the host computes in */
    iuomt[j] = 1;
  }
  uomfac[n] = 1.0; /* entry N+1 is the objective's */
  for (int64_t i = 0; i < m; i++) {
    ieusr[i] = i + 1;
    put_text(edesc + i * EDESC_LEN, EDESC_LEN, p->edesc[i]);
  }
  for (int64_t i = 0; i <= m; i++) jrow[i] = p->jrow[i];
  for (int64_t k = 0; k < nz; k++) jcol[k] = p->jcol[k];
  int64_t iobj_none = 1; /* an empty list still needs an address */
  const int64_t* iobj = nobj > 0 ? p->iobj : &iobj_none;

  /* The single unit: its first variable, equation and Jacobian entry, and
   * its name; entry NMOD+1 is the objective. */
  int64_t nvaru[2] = {n, 0}, nequ[2] = {m, 0};
  int64_t ivptr[2] = {1, n + 1}, ieptr[2] = {1, m + 1}, ijptr[2] = {1, nz + 1};
  char uname[2 * UNAME_LEN];
  put_text(uname, UNAME_LEN, p->name);
  put_text(uname + UNAME_LEN, UNAME_LEN, "OBJFCN");

  /* The first call carries the objective at the start point. */
  double fobj = 0.0;
  if (p->objective) p->objective(x, &fobj, gobj, hobj);

  const char shrdir[] = "."; /* the report files go to the working directory */
  int64_t iwarm = 0, ireq = 0, irqstp = 0, info = 20; /* 20: start a new solve */
  for (;;) {
    QOR_ZVKINT(&n, &m, &nz, &nobj, &icase, &iwarm, x, p->xlb, p->xub, iobj, &fobj, gobj, hobj,
               jcol, jrow, resid, jac, prbtyp, spctyp, ivusr, ieusr, xdesc, edesc, xname, dirnam,
               &nmod, nvaru, nequ, ivptr, ieptr, ijptr, uname, &liw, &lrw, &lcw, iw, rw, cw, iparm,
               rparm, uomfac, iuom, &ireq, &irqstp, &info, iuomt, shrdir, 1, 1, XDESC_LEN,
               EDESC_LEN, XNAME_LEN, (int64_t)sizeof dirnam, UNAME_LEN, 1,
               (int64_t)strlen(shrdir));
    if (info != 1) break;
    /* Answer the request at the point X, writing only what is asked for:
     * between requests the library keeps its own values in the other
     * arrays. */
    switch (ireq) {
      case 1: p->residuals(x, resid); break;                    /* RESID(1..M) */
      case 9: p->jacobian(x, jac); break;                       /* JAC(1..NZ) */
      case 11:                                                  /* FOBJ */
        if (p->objective) p->objective(x, &fobj, work_g, work_h);
        break;
      case 12: {                                                /* GOBJ(1..N) */
        double f;
        if (p->objective) p->objective(x, &f, gobj, work_h);
        break;
      }
      case 13: {                                                /* HOBJ(1..N) */
        double f;
        if (p->objective) p->objective(x, &f, work_g, hobj);
        break;
      }
      default: break;
    }
  }

  static const char* const case_names[] = {"RECONCILE", "OPTIMIZE", "PARAMETER", "SIMULATE"};
  printf("\n%s (%s): INFO %lld, %s\n", p->name, case_names[icase], (long long)info,
         status_text(info));
  if (info == 0) {
    for (int64_t j = 0; j < n; j++) printf("  %-20s %14.6f\n", p->xname[j], x[j]);
    if (p->objective) {
      double f;
      p->objective(x, &f, work_g, work_h);
      printf("  %-20s %14.6f\n", "objective", f);
    }
    /* The multipliers stand in RW from position LALAM (QORPTR): one per
     * equation, then one per lower bound and one per upper bound of each
     * variable; at the end of a solve those of the active bounds are shadow
     * prices in host units, those of upper bounds negative. */
    const double* alam = rw + (QORPTR.LALAM - 1);
    if (nobj > 0) printf("  shadow prices:\n");
    else printf("  shadow prices: none, the problem has no objective\n");
    for (int64_t i = 0; i < m && nobj > 0; i++) printf("    %-24s %14.6f\n", p->edesc[i], alam[i]);
    for (int64_t j = 0; j < n && nobj > 0; j++) {
      const double lower = alam[m + j], upper = alam[m + n + j];
      if (lower != 0.0) printf("    %-18s lower %14.6f\n", p->xname[j], lower);
      if (upper != 0.0) printf("    %-18s upper %14.6f\n", p->xname[j], upper);
    }
  }
  fflush(stdout);

  /* Close the two report files of this solve. */
  QOR_TIDY();

  free(x), free(gobj), free(hobj), free(work_g), free(work_h), free(resid), free(jac);
  free(jcol), free(jrow), free(ivusr), free(ieusr), free(prbtyp), free(spctyp), free(xdesc);
  free(xname), free(edesc), free(uomfac), free(iuom), free(iuomt), free(iw), free(rw), free(cw);
  return info;
}

int main(void) {
  QOR_ZVKINIT(); /* once per process, before anything else: host mode, the defaults, qor.ini */
  int failed = 0;
  for (size_t k = 0; k < sizeof problems / sizeof problems[0]; k++)
    if (solve(&problems[k]) != 0) failed = 1;
  return failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
