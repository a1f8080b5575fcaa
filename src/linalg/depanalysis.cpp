// DEPANALYSIS: the report on a rank-deficient QP basis.
//
// The basis entries are rebuilt from the basis list into two blocks of the
// host's work pool, the host utility's analysis finds the dependent columns
// (variables) and then the dependent rows (basis positions) with their
// groups, and the report goes to the solver report (OUT): the independent
// variables, the variable counts and groups, the dropped equations with their
// constant variables, the advice, the equation counts and groups.  At LU
// print level 1 the groups are listed and the three dependency lists filled.
//
// Lookups: a variable j is a solver position (a basis column).  Its
// description and type letters are read at its host number
// IVUSR(j), its value and scale factor at j.  Column NQP (the QP slack) and a
// number outside 1..NQP-1 have neither: blank texts, value 0, no list entry.
// An equation's description is read at its constraint number IACT(r) when
// that is an equation; a bound or unit row has none.  The listings that show
// host numbers show the solver position where there is no host number.
//
// The pool blocks are sized by the entries that the basis list gives (not by
// NE, which may count another list), NE itself is left alone, and the
// variables of a dropped row are taken from the rebuilt entries.  When the
// analysis stops at its storage bound (NGROUPS -1) the report ends there
// with a note, and the lists stay empty.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/hostutil.h"
#include "platform/views.h"
#include "qor/basis.h"
#include "qor/hostutil.h"
#include "qor/linalg_dep.h"
#include "qor/vartype.h"
#include "runtime/message.h"

namespace {

using qor::CText;
using qor::Text;
using qor::Vec;

constexpr int64_t kSpecLen = 5;

// Report lines, composed in the message buffer and sent to OUT whenever the
// buffer is full and at flush().
class Report {
 public:
  Text line() {
    if (used_ == qor::kMsgLines) flush();
    Text t = qor::msg::buffer_line(++used_);
    t.blank();
    return t;
  }
  void blank() { line(); }
  void text(CText s) { line() = s; }
  qor::fmt::Line fmt() { return qor::fmt::Line(line()); }
  void flush() {
    if (used_ > 0) qor::msg::send("OUT");
    used_ = 0;
  }

 private:
  int64_t used_ = 0;
};

// What the report reads, with the guarded lookups.
struct Problem {
  int64_t nqp, m, mlr, nrank;
  Vec<const int64_t> ilb, iub, iact, ivusr;
  Vec<const double> x, xscale;
  qor::CTextArray xdesc, edesc;
  const char* prbtyp;
  const char* spctyp;
  int64_t prb_len, spc_len;

  bool is_variable(int64_t j) const { return j >= 1 && j < nqp; }
  int64_t host(int64_t j) const { return is_variable(j) && ivusr(j) >= 1 ? ivusr(j) : 0; }
  // The host number where there is one, else j itself.
  int64_t shown(int64_t j) const { return host(j) > 0 ? host(j) : j; }
  CText desc(int64_t j) const {
    static const std::vector<char> blanks(4096, ' ');
    if (host(j) > 0) return xdesc(host(j));
    return CText(blanks.data(), std::min<int64_t>(xdesc.elen(), 4096));
  }
  double value(int64_t j) const { return is_variable(j) ? x(j) : 0.0; }
  double scale(int64_t j) const { return is_variable(j) ? xscale(j) : 0.0; }
  // The five-character type text (blank without letters).  The
  // report's pending lines go out first: letters that match nothing give a
  // message of their own through the message buffer.
  qor::FixedText<kSpecLen> spec(int64_t j, Report& rep) const {
    qor::FixedText<kSpecLen> t;
    const int64_t h = host(j);
    if (h < 1) return t;
    rep.flush();
    char prb = qor::CText(prbtyp + (h - 1) * prb_len, prb_len).ch(1);
    char spc = qor::CText(spctyp + (h - 1) * spc_len, spc_len).ch(1);
    const int64_t idir = -1;
    QOR_PRBSPC(t.c, &prb, &spc, &idir, &h, kSpecLen, 1, 1);
    return t;
  }
  // The equation description of basis position r, if it holds an equation.
  CText equation(int64_t r) const {
    const int64_t c = (r >= 1 && r <= nqp) ? iact(r) : 0;
    if (c >= 1 && c <= m) return edesc(c);
    return CText();
  }
  // The variable of a bound or unit row with constraint number c (not an equation).
  int64_t bound_variable(int64_t c) const {
    if (c > mlr) return iub(c - mlr);
    if (c > m) return ilb(c - m);
    return -c;
  }
};

// A variable line: indentation, number in 6 columns, ": ", description,
// " = ", value; the type text after five blanks when given.
void variable_line(Report& rep, int64_t indent, int64_t number, CText desc, double value,
                   const CText* spec) {
  qor::fmt::Line l = rep.fmt();
  l.x(indent).i(number, 6).a(": ").a(desc).a(" = ").d(value, 12, 5, 1);
  if (spec) l.x(5).a(*spec);
}

// Appends v to a dependency list; past its capacity nothing is stored.
struct DepList {
  Vec<int64_t> v;
  int64_t cap;
  int64_t count = 0;
  void add(int64_t e) {
    if (++count <= cap) v(count) = e;
  }
};

// Result of one analysis call, read back from the pool.
struct Groups {
  int64_t n = 0;         // NGROUPS, kept in 0..nqp
  int64_t members = 0;   // start(n+1) - 1
  bool stopped = false;  // the analysis gave up (NGROUPS -1): no groups, no list
};

}  // namespace

extern "C" QOR_API void DEPANALYSIS(
    const int64_t* NQP, const int64_t* M, const int64_t* MLR, const int64_t* ILB,
    const int64_t* IUB, const int64_t* IACT, const int64_t* LA,
    int64_t* /*NE: entries are counted from IACT; NE is left alone*/, const int64_t* JCOL,
    const int64_t* JROW, const double* JAC, const int64_t* /*LKEEP*/, const int64_t* JCN,
    const int64_t* IRN, const double* A48, const int64_t* KEEP, int64_t* /*IW48*/,
    double* /*W48*/, const double* CNTL, const int64_t* ICNTL, int64_t* /*LUSTAT*/,
    int64_t* /*IFAIL*/, const char* XDESC, const char* EDESC, const double* X,
    const double* XSCALE, const int64_t* IVUSR, const char* PRBTYP, const char* SPCTYP,
    const int64_t* NRANK,
    int64_t* IDEPV, int64_t* IDEPO, int64_t* IDEPE,  // out (MXDEP) each
    const int64_t* MXDEP, int64_t XDESC_len, int64_t EDESC_len, int64_t PRBTYP_len,
    int64_t SPCTYP_len) noexcept {
  const int64_t nqp = *NQP, m = *M;
  const int64_t cap = std::max<int64_t>(*MXDEP, 0);
  DepList idepv{Vec<int64_t>(IDEPV), cap}, idepo{Vec<int64_t>(IDEPO), cap},
      idepe{Vec<int64_t>(IDEPE), cap};
  for (int64_t k = 1; k <= cap; ++k) idepv.v(k) = idepo.v(k) = idepe.v(k) = 0;
  if (nqp < 1) return;

  const Problem pb{nqp, m, *MLR, *NRANK, Vec<const int64_t>(ILB), Vec<const int64_t>(IUB),
                   Vec<const int64_t>(IACT), Vec<const int64_t>(IVUSR), Vec<const double>(X),
                   Vec<const double>(XSCALE), qor::CTextArray(XDESC, XDESC_len),
                   qor::CTextArray(EDESC, EDESC_len), PRBTYP, SPCTYP,
                   std::max<int64_t>(PRBTYP_len, 0), std::max<int64_t>(SPCTYP_len, 0)};
  const int64_t luprt = QORPRT.LUPRT;
  const int64_t d = std::clamp<int64_t>(nqp - pb.nrank, 0, nqp);

  // The entries that the basis list gives, counted by a first walk that
  // stores nothing.
  int64_t ne = 0;
  {
    const int64_t none = 0;
    SETTSA(NQP, M, &ne, MLR, &none, IACT, ILB, IUB, JCOL, JROW, JAC, nullptr, nullptr, nullptr);
    ne = std::max<int64_t>(ne, 0);
  }

  // Step 1: both blocks first; the parts lie at consecutive offsets.
  const int64_t iwords = 2 * ne + 7 * nqp + 1, rwords = ne + 4 * nqp;
  const int64_t ki = ZVK_IMALLOC(&iwords);
  const int64_t kr = ZVK_DMALLOC(&rwords);
  const int64_t o_row = ki, o_col = ki + ne, o_member = ki + 2 * ne,
                o_start = o_member + nqp, o_work = o_start + nqp + 1,
                o_arr = o_work + 4 * nqp;
  const int64_t o_val = kr, o_rwork = kr + ne;

  // Step 2: the basis entries, rows and columns at the head of the integer
  // block and values at the head of the real block.
  {
    int64_t ne_built = 0;
    SETTSA(NQP, M, &ne_built, MLR, &ne, IACT, ILB, IUB, JCOL, JROW, JAC,
           qor::host::plex_ints(o_col).ptr(1), qor::host::plex_ints(o_row).ptr(1),
           qor::host::plex_reals(o_val).ptr(1));
    ne = std::clamp<int64_t>(ne_built, 0, ne);
  }

  // One analysis; the views are formed afresh after it.
  auto analyse = [&](bool rows) {
    int64_t ngroups = 0;
    const int64_t iopt = 0, rows_flag = qor::logical(rows);
    ZVANALYZEQN_ROWS_COLS(NQP, NQP, &ne, NRANK, LA, A48, IRN, JCN, KEEP,
                          qor::host::plex_reals(o_val).ptr(1), qor::host::plex_ints(o_row).ptr(1),
                          qor::host::plex_ints(o_col).ptr(1), &ngroups,
                          qor::host::plex_ints(o_member).ptr(1),
                          qor::host::plex_ints(o_start).ptr(1), qor::host::plex_ints(o_arr).ptr(1),
                          &iopt, qor::host::plex_reals(o_rwork).ptr(1),
                          qor::host::plex_ints(o_work).ptr(1), CNTL, ICNTL, &rows_flag);
    Groups g;
    if (ngroups < 0) {
      g.stopped = true;
      return g;
    }
    g.n = std::clamp<int64_t>(ngroups, 0, nqp);
    g.members = std::clamp<int64_t>(qor::host::plex_ints(o_start)(g.n + 1) - 1, 0, nqp);
    return g;
  };
  // The members of group g, kept inside the member part.
  auto for_members = [&](int64_t g, auto&& fn) {
    const Vec<int64_t> start = qor::host::plex_ints(o_start);
    const int64_t lo = std::max<int64_t>(start(g), 1);
    const int64_t hi = std::min<int64_t>(start(g + 1) - 1, nqp);
    for (int64_t k = lo; k <= hi; ++k) fn(qor::host::plex_ints(o_member)(k));
  };
  // The d columns or rows of the list in the integer work, entries 2 NQP + 1 on.
  auto listed = [&](int64_t k) { return qor::host::plex_ints(o_work)(2 * nqp + k); };
  auto count_line = [&](Report& rep, CText label, int64_t v) { rep.fmt().a(label).i(v, 6); };

  Report rep;
  // An analysis that stopped at its storage bound ends the report with a
  // note; the lists stay empty and the blocks are released.
  auto stopped = [&] {
    rep.blank();
    rep.text("  *** The dependency analysis of this basis was stopped: its");
    rep.text("      elimination needs more working storage than allowed.");
    rep.flush();
    ZVK_IFREE(&ki);
    ZVK_DFREE(&kr);
  };

  // Steps 3 to 6: the columns.
  const Groups cols = analyse(false);
  if (cols.stopped) return stopped();
  rep.blank();
  rep.text("  Independent variables identified due to singularity:");
  for (int64_t k = 1; k <= d; ++k) {
    const int64_t j = listed(k);
    const auto spec = pb.spec(j, rep);
    const CText s = spec.cview();
    variable_line(rep, 2, j, pb.desc(j), pb.value(j), &s);
  }
  rep.blank();
  count_line(rep, "  *** Number of dependent variable(s)       = ", cols.members);
  count_line(rep, "      Number of dependent variable group(s) = ", cols.n);
  if (luprt == 1) {
    for (int64_t g = 1; g <= cols.n; ++g) {
      rep.blank();
      rep.fmt().a("      ==> Dependent variable set #").i(g, 3);
      rep.blank();
      rep.text("          The following variables are linearly dependent");
      rep.blank();
      for_members(g, [&](int64_t j) {
        const auto spec = pb.spec(j, rep);
        const CText s = spec.cview();
        variable_line(rep, 8, pb.shown(j), pb.desc(j), pb.value(j), &s);
        if (pb.host(j) > 0) {
          idepv.add(pb.host(j));
          if (spec.ch(1) == 'o') idepo.add(pb.host(j));
        }
      });
    }
  }

  // Steps 7 and 8: the rows, and the constant variables of each dropped row.
  const Groups rows = analyse(true);
  if (rows.stopped) return stopped();
  std::vector<int64_t> row_first(static_cast<size_t>(nqp + 2), 0);  // entries of row r by position
  {
    const Vec<int64_t> irow = qor::host::plex_ints(o_row);
    for (int64_t e = 1; e <= ne; ++e)
      if (irow(e) >= 1 && irow(e) <= nqp) ++row_first[irow(e) + 1];
    row_first[1] = 1;
    for (int64_t r = 1; r <= nqp; ++r) row_first[r + 1] += row_first[r];
  }
  std::vector<int64_t> by_row(static_cast<size_t>(ne + 1), 0);  // columns in row order
  {
    std::vector<int64_t> next(row_first.begin(), row_first.end());
    const Vec<int64_t> irow = qor::host::plex_ints(o_row), icol = qor::host::plex_ints(o_col);
    for (int64_t e = 1; e <= ne; ++e)
      if (irow(e) >= 1 && irow(e) <= nqp) by_row[next[irow(e)]++] = icol(e);
  }
  rep.blank();
  rep.text("  Dropped equations due to singularity (eqn/constant vars):");
  int64_t constants = 0;
  for (int64_t k = 1; k <= d; ++k) {
    const int64_t r = listed(k);
    rep.fmt().a("  ").i(r, 6).a(": ").a(pb.equation(r));
    if (r < 1 || r > nqp) continue;
    for (int64_t e = row_first[r]; e < row_first[r + 1]; ++e) {
      const int64_t j = by_row[e];
      if (j > pb.nrank) continue;
      const auto spec = pb.spec(j, rep);
      if (!qor::text_eq(spec.cview(), "Const")) continue;
      ++constants;
      qor::fmt::Line l = rep.fmt();
      l.x(10).a("/").x(1).i(j, 6).a(": ").a(pb.desc(j)).a(" = ").d(pb.value(j), 12, 5, 1);
      l.x(5).a("Const");
    }
  }

  // Step 9: an empty line to the console and the report.
  rep.flush();
  qor::msg::buffer_line(1).blank();
  qor::msg::send("STD,OUT");

  // Steps 10 and 11: advice.
  if (constants == d) {
    for (const char* s : {"  To fix this singularity problem consider making the following",
                          "  specification swap for each independent variable listed above:", "",
                          "    Variable                   Spec    New Spec",
                          "    --------                   ----    --------",
                          "    Independent var            Calc    Const   ",
                          "    Dropped eqn/Constant var   Const   Calc    "})
      rep.text(s);
  } else {
    for (const char* s : {"  To fix this singularity problem consider changing the value and/or",
                          "  specification of at least one of the following variables:",
                          "    - independent variables",
                          "    - constant variables in dropped equations",
                          "    - linearly dependent variables"})
      rep.text(s);
  }
  if (luprt == 0) {
    rep.blank();
    rep.text("  Switch on the linear algebra report print option for a complete list");
    rep.text("  of the linearly dependent variables and equations arising from this");
    rep.text("  singularity problem.");
  }

  // Steps 12 and 13: the equation counts, after a warning when the groups
  // do not match the rank deficiency.
  if (rows.n != d) {
    rep.fmt().list("*** WARNING: Numerical rank and dependent equations mismatch");
    rep.fmt().list("  N        = ").list(nqp);
    rep.fmt().list("  NRANK    = ").list(pb.nrank);
    rep.fmt().list("  NGROUPS  = ").list(rows.n);
  }
  rep.blank();
  count_line(rep, "  *** Number of dependent equation(s)       = ", rows.members);
  count_line(rep, "      Number of dependent equation group(s) = ", rows.n);
  count_line(rep, "      Rank deficiency                       = ", d);

  // Step 14: the equation groups, with the fixed variables of their bounds.
  if (luprt == 1) {
    for (int64_t g = 1; g <= rows.n; ++g) {
      rep.blank();
      rep.fmt().a("      ==> Dependent equation set #").i(g, 3);
      rep.blank();
      rep.text("          The following equations are linearly dependent");
      rep.blank();
      bool bound_seen = false;
      for_members(g, [&](int64_t pos) {
        const int64_t c = (pos >= 1 && pos <= nqp) ? pb.iact(pos) : 0;
        if (c >= 1 && c <= m) {
          rep.fmt().x(8).i(c, 6).a(": ").a(pb.equation(pos));
          idepe.add(c);
          return;
        }
        if (!bound_seen) {
          rep.blank();
          rep.text("          directly involving the following fixed variables");
          rep.blank();
          bound_seen = true;
        }
        const int64_t j = pb.bound_variable(c);
        variable_line(rep, 8, pb.shown(j), pb.desc(j), pb.value(j) * pb.scale(j), nullptr);
      });
      rep.blank();
      rep.text("          Changing the value and/or specification of at least one");
      rep.text("          of the above variables could solve this dependency problem");
    }
  }
  rep.flush();

  // Step 15: the single way out.
  ZVK_IFREE(&ki);
  ZVK_DFREE(&kr);
}
