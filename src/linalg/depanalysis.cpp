// DEPANALYSIS: the report on a rank-deficient QP basis.
//
// The basis entries are rebuilt from the basis list into two blocks of the
// host's work pool, the host utility's analysis finds the dependent columns
// (variables) and then the dependent rows (basis positions) with their
// groups, and the report goes to the solver report (OUT): the independent
// variables, the variable counts and groups, the dropped equations with
// their constant variables, the advice, the equation counts and groups.  At
// LU print level 1 the groups are listed and the three dependency lists
// filled.  The call runs in three steps: build (the pool blocks and the
// entries), analyse (the columns, then the rows), report.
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
// with a note, and the lists stay empty.  The blocks go back to the pool on
// every way out.  Out of memory (the pool refusing a block among it) ends
// the call with the boundary guard's line on unit 20, the report cut where
// it stood and the three lists empty.
#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/host_services.h"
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

// Blanks standing for a description where there is none.
constexpr int64_t kBlankLen = 4096;
constexpr std::array<char, kBlankLen> kBlanks = [] {
  std::array<char, kBlankLen> a{};
  a.fill(' ');
  return a;
}();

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
  void count(CText label, int64_t v) { fmt().a(label).i(v, 6); }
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
    if (host(j) > 0) return xdesc(host(j));
    return CText(kBlanks.data(), std::min<int64_t>(xdesc.elen(), kBlankLen));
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

// Leads of the variable lines: the independent variables, the group
// members, and the constant variables of a dropped equation.
constexpr CText kListLead = qor::lit("  ");
constexpr CText kMemberLead = qor::lit("        ");
constexpr CText kConstantLead = qor::lit("          / ");

// A variable line: its lead, number in 6 columns, ": ", description, " = ",
// value; the type text after five blanks when given.
void variable_line(Report& rep, CText lead, int64_t number, CText desc, double value,
                   const CText* spec) {
  qor::fmt::Line l = rep.fmt();
  l.a(lead).i(number, 6).a(": ").a(desc).a(" = ").d(value, 12, 5, 1);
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
  void clear() const {
    for (int64_t k = 1; k <= cap; ++k) v(k) = 0;
  }
};

// The three lists of one call.
struct Lists {
  DepList idepv, idepo, idepe;
  void clear() const {
    idepv.clear();
    idepo.clear();
    idepe.clear();
  }
};

// ---- build -------------------------------------------------------------------

// The two pool blocks of one call, returned to the pool when the call ends,
// however it ends.  A block the pool cannot give (an offset outside the pool)
// is out of memory.
class PoolBlocks {
 public:
  PoolBlocks(int64_t iwords, int64_t rwords) {
    ki_ = ZVK_IMALLOC(&iwords);
    kr_ = ZVK_DMALLOC(&rwords);
    if (!in_pool(ki_, iwords)) ki_ = kNone;
    if (!in_pool(kr_, rwords)) kr_ = kNone;
    if (ki_ == kNone || kr_ == kNone) {
      give_back();
      throw std::bad_alloc();
    }
  }
  ~PoolBlocks() { give_back(); }
  PoolBlocks(const PoolBlocks&) = delete;
  PoolBlocks& operator=(const PoolBlocks&) = delete;

  int64_t ints() const { return ki_; }
  int64_t reals() const { return kr_; }

 private:
  static constexpr int64_t kNone = -1;
  static bool in_pool(int64_t k, int64_t words) {
    return QANT_PLEX.BASE != nullptr && k >= 0 && std::max<int64_t>(words, 1) <= QANT_PLEX.NWORDS - k;
  }
  void give_back() noexcept {
    if (ki_ != kNone) ZVK_IFREE(&ki_);
    if (kr_ != kNone) ZVK_DFREE(&kr_);
    ki_ = kr_ = kNone;
  }
  int64_t ki_ = kNone, kr_ = kNone;
};

// The parts of the two blocks, at consecutive offsets: rows, columns,
// members, starts, the integer work and the analysis's own array; values and
// the real work.  Views are formed at each use, after the last request.
struct Parts {
  int64_t nqp;
  int64_t ne;  // the entries laid out for, then the entries stored
  int64_t row, col, member, start, iwork, iarr;
  int64_t val, rwork;

  Parts(const PoolBlocks& b, int64_t n, int64_t entries)
      : nqp(n), ne(entries), row(b.ints()), col(row + entries), member(col + entries),
        start(member + nqp), iwork(start + nqp + 1), iarr(iwork + 4 * nqp), val(b.reals()),
        rwork(val + entries) {}

  static Vec<int64_t> ints(int64_t part) { return qor::host::plex_ints(part); }
  static Vec<double> reals(int64_t part) { return qor::host::plex_reals(part); }
  // The d columns or rows of the last analysis, k = 1..d.
  int64_t listed(int64_t k) const { return ints(iwork)(2 * nqp + k); }
};

// The basis list and the Jacobian the entries are rebuilt from.
struct Source {
  const int64_t *nqp, *m, *mlr, *iact, *ilb, *iub, *jcol, *jrow;
  const double* jac;
};

// The entries that the basis list gives, counted by a walk that stores nothing.
int64_t count_entries(const Source& s) {
  int64_t ne = 0;
  const int64_t none = 0;
  SETTSA(s.nqp, s.m, &ne, s.mlr, &none, s.iact, s.ilb, s.iub, s.jcol, s.jrow, s.jac, nullptr,
         nullptr, nullptr);
  return std::max<int64_t>(ne, 0);
}

// The basis entries into the pool: rows and columns at the head of the
// integer block, values at the head of the real block.  Returns the count
// stored.
int64_t build_entries(const Source& s, const Parts& p) {
  int64_t ne_built = 0;
  SETTSA(s.nqp, s.m, &ne_built, s.mlr, &p.ne, s.iact, s.ilb, s.iub, s.jcol, s.jrow, s.jac,
         Parts::ints(p.col).ptr(1), Parts::ints(p.row).ptr(1), Parts::reals(p.val).ptr(1));
  return std::clamp<int64_t>(ne_built, 0, p.ne);
}

// ---- analyse -----------------------------------------------------------------

// Result of one analysis call, read back from the pool.
struct Groups {
  int64_t n = 0;         // NGROUPS, kept in 0..nqp
  int64_t members = 0;   // start(n+1) - 1
  bool stopped = false;  // the analysis gave up (NGROUPS -1): no groups, no list
};

// What the analysis reads beside the rebuilt entries.
struct AnalysisInputs {
  const int64_t *nrank, *la, *irn, *jcn, *keep, *icntl;
  const double *a48, *cntl;
};

// One analysis of the rebuilt entries, by columns or by rows.
Groups analyse(const AnalysisInputs& f, const Parts& p, bool rows) {
  int64_t ngroups = 0;
  const int64_t iopt = 0, rows_flag = qor::logical(rows);
  ZVANALYZEQN_ROWS_COLS(&p.nqp, &p.nqp, &p.ne, f.nrank, f.la, f.a48, f.irn, f.jcn, f.keep,
                        Parts::reals(p.val).ptr(1), Parts::ints(p.row).ptr(1),
                        Parts::ints(p.col).ptr(1), &ngroups, Parts::ints(p.member).ptr(1),
                        Parts::ints(p.start).ptr(1), Parts::ints(p.iarr).ptr(1), &iopt,
                        Parts::reals(p.rwork).ptr(1), Parts::ints(p.iwork).ptr(1), f.cntl,
                        f.icntl, &rows_flag);
  Groups g;
  if (ngroups < 0) {
    g.stopped = true;
    return g;
  }
  g.n = std::clamp<int64_t>(ngroups, 0, p.nqp);
  g.members = std::clamp<int64_t>(Parts::ints(p.start)(g.n + 1) - 1, 0, p.nqp);
  return g;
}

// The members of group g of the last analysis, kept inside the member part.
template <class Fn>
void for_members(const Parts& p, int64_t g, Fn&& fn) {
  const Vec<int64_t> start = Parts::ints(p.start);
  const int64_t lo = std::max<int64_t>(start(g), 1);
  const int64_t hi = std::min<int64_t>(start(g + 1) - 1, p.nqp);
  for (int64_t k = lo; k <= hi; ++k) fn(Parts::ints(p.member)(k));
}

// ---- report ------------------------------------------------------------------

// An analysis that stopped at its storage bound ends the report with a note,
// and the lists stay empty (the column groups may have been listed before
// the row analysis stopped).
void report_stopped(Report& rep, const Lists& lists) {
  lists.clear();
  rep.blank();
  rep.text("  *** The dependency analysis of this basis was stopped: its");
  rep.text("      elimination needs more working storage than allowed.");
  rep.flush();
}

// The heading of dependency group g: its title with the number, and the
// line saying what its members are.
void group_heading(Report& rep, CText title, int64_t g, CText members) {
  rep.blank();
  rep.fmt().a(title).i(g, 3);
  rep.blank();
  rep.text(members);
  rep.blank();
}

// The independent variables, the variable counts and, at print level 1, the
// variable groups, whose members enter IDEPV (and IDEPO).
void report_variables(Report& rep, const Problem& pb, const Parts& p, const Groups& cols,
                      int64_t d, int64_t luprt, Lists& lists) {
  rep.blank();
  rep.text("  Independent variables identified due to singularity:");
  for (int64_t k = 1; k <= d; ++k) {
    const int64_t j = p.listed(k);
    const auto spec = pb.spec(j, rep);
    const CText s = spec.cview();
    variable_line(rep, kListLead, j, pb.desc(j), pb.value(j), &s);
  }
  rep.blank();
  rep.count("  *** Number of dependent variable(s)       = ", cols.members);
  rep.count("      Number of dependent variable group(s) = ", cols.n);
  if (luprt != 1) return;
  for (int64_t g = 1; g <= cols.n; ++g) {
    group_heading(rep, "      ==> Dependent variable set #", g,
                  "          The following variables are linearly dependent");
    for_members(p, g, [&](int64_t j) {
      const auto spec = pb.spec(j, rep);
      const CText s = spec.cview();
      variable_line(rep, kMemberLead, pb.shown(j), pb.desc(j), pb.value(j), &s);
      if (pb.host(j) > 0) {
        lists.idepv.add(pb.host(j));
        if (spec.ch(1) == 'o') lists.idepo.add(pb.host(j));
      }
    });
  }
}

// The columns of the rebuilt entries grouped by row (basis position).
struct EntriesByRow {
  std::vector<int64_t> first;  // entries of row r at first[r] .. first[r+1]-1
  std::vector<int64_t> col;    // columns in row order

  explicit EntriesByRow(const Parts& p)
      : first(static_cast<size_t>(p.nqp + 2), 0), col(static_cast<size_t>(p.ne + 1), 0) {
    const Vec<int64_t> irow = Parts::ints(p.row), icol = Parts::ints(p.col);
    for (int64_t e = 1; e <= p.ne; ++e)
      if (irow(e) >= 1 && irow(e) <= p.nqp) ++first[irow(e) + 1];
    first[1] = 1;
    for (int64_t r = 1; r <= p.nqp; ++r) first[r + 1] += first[r];
    std::vector<int64_t> next(first.begin(), first.end());
    for (int64_t e = 1; e <= p.ne; ++e)
      if (irow(e) >= 1 && irow(e) <= p.nqp) col[next[irow(e)]++] = icol(e);
  }
};

// The dropped equations, each with its constant variables numbered at most
// NRANK; returns how many constant variables were listed.
int64_t report_dropped_equations(Report& rep, const Problem& pb, const Parts& p, int64_t d) {
  const EntriesByRow by_row(p);
  rep.blank();
  rep.text("  Dropped equations due to singularity (eqn/constant vars):");
  int64_t constants = 0;
  for (int64_t k = 1; k <= d; ++k) {
    const int64_t r = p.listed(k);
    rep.fmt().a("  ").i(r, 6).a(": ").a(pb.equation(r));
    if (r < 1 || r > p.nqp) continue;
    for (int64_t e = by_row.first[r]; e < by_row.first[r + 1]; ++e) {
      const int64_t j = by_row.col[e];
      if (j > pb.nrank) continue;
      const auto spec = pb.spec(j, rep);
      if (!qor::text_eq(spec.cview(), "Const")) continue;
      ++constants;
      const CText s = spec.cview();
      variable_line(rep, kConstantLead, j, pb.desc(j), pb.value(j), &s);
    }
  }
  return constants;
}

// The advice: the type-letter swap when every dropped equation has its
// constant variable, else the list of what to change; the hint to the
// groups below print level 1.
void report_advice(Report& rep, bool swap, int64_t luprt) {
  if (swap) {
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
}

// The equation counts, after a warning when the groups do not match the rank
// deficiency, and at print level 1 the equation groups with the fixed
// variables of their bounds; the equations enter IDEPE.
void report_equations(Report& rep, const Problem& pb, const Parts& p, const Groups& rows,
                      int64_t d, int64_t luprt, Lists& lists) {
  if (rows.n != d) {
    rep.fmt().list("*** WARNING: Numerical rank and dependent equations mismatch");
    rep.fmt().list("  N        = ").list(pb.nqp);
    rep.fmt().list("  NRANK    = ").list(pb.nrank);
    rep.fmt().list("  NGROUPS  = ").list(rows.n);
  }
  rep.blank();
  rep.count("  *** Number of dependent equation(s)       = ", rows.members);
  rep.count("      Number of dependent equation group(s) = ", rows.n);
  rep.count("      Rank deficiency                       = ", d);
  if (luprt != 1) return;
  for (int64_t g = 1; g <= rows.n; ++g) {
    group_heading(rep, "      ==> Dependent equation set #", g,
                  "          The following equations are linearly dependent");
    bool bound_seen = false;
    for_members(p, g, [&](int64_t pos) {
      const int64_t c = (pos >= 1 && pos <= pb.nqp) ? pb.iact(pos) : 0;
      if (c >= 1 && c <= pb.m) {
        rep.fmt().x(8).i(c, 6).a(": ").a(pb.equation(pos));
        lists.idepe.add(c);
        return;
      }
      if (!bound_seen) {
        rep.blank();
        rep.text("          directly involving the following fixed variables");
        rep.blank();
        bound_seen = true;
      }
      const int64_t j = pb.bound_variable(c);
      variable_line(rep, kMemberLead, pb.shown(j), pb.desc(j), pb.value(j) * pb.scale(j),
                    nullptr);
    });
    rep.blank();
    rep.text("          Changing the value and/or specification of at least one");
    rep.text("          of the above variables could solve this dependency problem");
  }
}

// The whole call after the lists are cleared: build, analyse, report.
void dependency_report(const Source& src, const AnalysisInputs& fac, const Problem& pb,
                       Lists& lists) {
  const int64_t nqp = pb.nqp;
  const int64_t luprt = QORPRT.LUPRT;
  const int64_t d = std::clamp<int64_t>(nqp - pb.nrank, 0, nqp);

  const int64_t ne = count_entries(src);
  const PoolBlocks blocks(2 * ne + 7 * nqp + 1, ne + 4 * nqp);
  Parts parts(blocks, nqp, ne);
  parts.ne = build_entries(src, parts);

  Report rep;
  const Groups cols = analyse(fac, parts, false);
  if (cols.stopped) return report_stopped(rep, lists);
  report_variables(rep, pb, parts, cols, d, luprt, lists);

  const Groups rows = analyse(fac, parts, true);
  if (rows.stopped) return report_stopped(rep, lists);
  const int64_t constants = report_dropped_equations(rep, pb, parts, d);

  // An empty line to the console and the report.
  rep.flush();
  qor::msg::buffer_line(1).blank();
  qor::msg::send("STD,OUT");

  report_advice(rep, constants == d, luprt);
  report_equations(rep, pb, parts, rows, d, luprt, lists);
  rep.flush();
}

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
  const int64_t cap = std::max<int64_t>(*MXDEP, 0);
  Lists lists{{Vec<int64_t>(IDEPV), cap}, {Vec<int64_t>(IDEPO), cap}, {Vec<int64_t>(IDEPE), cap}};
  lists.clear();
  if (*NQP < 1) return;

  const Source src{NQP, M, MLR, IACT, ILB, IUB, JCOL, JROW, JAC};
  const AnalysisInputs fac{NRANK, LA, IRN, JCN, KEEP, ICNTL, A48, CNTL};
  const Problem pb{*NQP, *M, *MLR, *NRANK, Vec<const int64_t>(ILB), Vec<const int64_t>(IUB),
                   Vec<const int64_t>(IACT), Vec<const int64_t>(IVUSR), Vec<const double>(X),
                   Vec<const double>(XSCALE), qor::CTextArray(XDESC, XDESC_len),
                   qor::CTextArray(EDESC, EDESC_len), PRBTYP, SPCTYP,
                   std::max<int64_t>(PRBTYP_len, 0), std::max<int64_t>(SPCTYP_len, 0)};
  qor::guard(
      "DEPANALYSIS", [&] { dependency_report(src, fac, pb, lists); },
      [&] {
        lists.clear();
        qor::msg::clear();
      });
}
