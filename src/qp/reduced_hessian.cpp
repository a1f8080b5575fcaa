// The updates of the reduced inverse Hessian of the QP (see
// reduced_hessian.h): the start of a QP, the rank-one projection after an
// add, the BFGS pair after an unconstrained step, the identity row after a
// drop, the reset to the identity, and the three messages they write.
#pragma GCC optimize("fp-contract=off")

#include "qp/reduced_hessian.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/qp.h"
#include "qor/vectors.h"
#include "qp/dots_with.h"
#include "runtime/message.h"

namespace qor::qp {

namespace {

namespace msg = qor::msg;

// Resets counted in one QP before it ends.
constexpr int64_t kMaxResets = 4;
// y'Hy/(s'y)^2 from which a pair is taken as the end of the QP, as a power of 10.
constexpr double kOverflowExponent = 37.0;

// ---- messages (OUT) ------------------------------------------------------------

// A message line: `text` after `indent` blanks.
struct Piece {
  int64_t indent;
  std::string_view text;
};

// An empty line, then the pieces, each on a line of its own, to OUT.
template <size_t N>
void write_out(const Piece (&pieces)[N]) {
  msg::buffer_line(1).blank();
  int64_t n = 1;
  for (const Piece& p : pieces) {
    const Text t = msg::buffer_line(++n);
    t.blank();
    t.from(p.indent + 1) = CText(p.text);
  }
  msg::send("OUT");
}

constexpr Piece kPoorDirection[] = {
    {0, " *** The direction in the current degrees of freedom is poor. "},
    {5, "If this message appears often, increase the QP diagnostics"},
    {5, "level to obtain more information."},
};

constexpr Piece kCannotImprove[] = {
    {15, "+--------------------- WARNING ------------------------+"},
    {15, "  The degrees of freedom at the current QP subproblem "},
    {15, "  cannot improve the objective function."},
    {15, "  A change in the selection of one or more of the Optim"},
    {15, "  variables listed below may address this problem. "},
    {15, "+---------------------------------------------------+"},
};

constexpr Piece kEarlyExit[] = {
    {5, "Information : Search direction in QP is good."},
    {5, "Exit with this direction early to avoid detected"},
    {5, "potential numerical problems."},
};

// The curvature along a direction is unusable: the poor-direction text
// without QP diagnostics, the cannot-improve warning with them (the caller
// follows it with the reduced-space report).
void write_unusable(int64_t lprint) {
  if (lprint < 1)
    write_out(kPoorDirection);
  else
    write_out(kCannotImprove);
}

// ---- the store -----------------------------------------------------------------

Vec<double> diag(const HzStore& st) { return Vec<double>(st.diag); }
Mat<double> hzv(const HzStore& st) { return Mat<double>(st.v, st.idh); }
Mat<double> hzs(const HzStore& st) { return Mat<double>(st.s, st.idh); }
Mat<double> hzhy(const HzStore& st) { return Mat<double>(st.hy, st.idh); }

// f(column, rows) for the columns of the first `count` stored corrections:
// the two columns of a pair, the one of a rank-one correction.
template <class F>
void each_column(const HzStore& st, int64_t count, F f) {
  const Vec<const int64_t> typ(st.typ);
  int64_t p = 0, r = 0;
  for (int64_t k = 1; k <= count; ++k) {
    if (typ(k) == 2) {
      ++p;
      f(hzs(st), p);
      f(hzhy(st), p);
    } else {
      ++r;
      f(hzv(st), r);
    }
  }
}

// Position `pos` gets the identity row and column: diagonal 1 and 0 in
// every stored correction.
void identity_row(const HzStore& st, const HzCounters& c, int64_t pos) {
  const int64_t row = pos + st.off();
  diag(st)(row) = 1.0;
  each_column(st, c.nupd, [row](Mat<double> a, int64_t j) { a(row, j) = 0.0; });
}

// Back to H = I on the free positions after NACT.  A counted reset that
// makes more than four ends the QP and leaves the store as it is.
HzEvent reset(const HzStore& st, HzCounters& c, int64_t nact, bool counted, int64_t& monit) {
  c.kh = nact + st.off() + 1;
  if (counted) ++c.nreset;
  if (c.nreset > kMaxResets) return HzEvent::too_many;
  for (int64_t row = c.kh; row <= st.idh; ++row) diag(st)(row) = 1.0;
  c.nupd = 0;
  monit += c.npair;
  c.npair = 0;
  c.nrank = 0;
  return counted ? HzEvent::reset_counted : HzEvent::reset;
}

// Sum of a(i)*b(i) over the positions from..NQP.
double dot_from(const HzStore& st, int64_t from, const double* a, const double* b) {
  const int64_t n = st.nqp - from + 1;
  if (n < 1) return 0.0;
  return DOTPRD(&n, Vec<const double>(a).ptr(from), Vec<const double>(b).ptr(from));
}

// Rows i + off, i = from..NQP, of column j of `a` := v(i).
void store_column(const HzStore& st, Mat<double> a, int64_t j, int64_t from, const double* v) {
  const Vec<const double> x(v);
  for (int64_t i = from; i <= st.nqp; ++i) a(i + st.off(), j) = x(i);
}

// ---- after an add ----------------------------------------------------------------

// The row of position NACT moves to JPOS in the diagonal and in every
// correction stored before the newest, following the exchange of positions
// made by the add.
void move_row(const HzStore& st, const HzCounters& c, int64_t nact, int64_t jpos) {
  const int64_t from = nact + st.off(), to = jpos + st.off();
  diag(st)(to) = diag(st)(from);
  each_column(st, c.nupd - 1, [from, to](Mat<double> a, int64_t j) { a(to, j) = a(from, j); });
}

}  // namespace

void hz_product(const HzStore& st, const HzCounters& c, int64_t kh, const double* x, double* y) {
  HVECTR(&st.nqp, &st.nu2, &c.nupd, &st.nu2, &st.idh, st.typ, &kh, st.diag, st.r1, st.r2, st.r3,
         st.v, st.s, st.hy, x, y);
}

void hz_start(const HzStore& st, HzCounters& c, int64_t nact, bool keep, int64_t mnfix,
              int64_t prev_nact, int64_t& /*monit*/) {
  const int64_t off = st.off();
  if (keep) {
    // The positions the re-solve frees were active: no correction has
    // valid rows for them.
    const int64_t first = std::max(mnfix + 1, 1 - off), last = std::min(prev_nact, st.nqp);
    for (int64_t pos = first; pos <= last; ++pos) identity_row(st, c, pos);
  } else {
    c.nupd = 0;
    c.nrank = 0;
    c.npair = 0;
  }
  for (int64_t row = nact + 1 + off; row <= st.idh; ++row) diag(st)(row) = 1.0;
  c.nreset = 0;
  c.kh = nact + off + 1;
}

void hz_empty(HzCounters& c, int64_t& monit) {
  monit += c.npair;
  c.nupd = 0;
  c.nrank = 0;
  c.npair = 0;
}

HzEvent hz_add(const HzStore& st, HzCounters& c, int64_t nact, int64_t jpos, bool relabel,
               double* rownew, double* qpt1, const double* qpt2, int64_t lprint, int64_t& monit) {
  const Vec<double> u(qpt1);
  double curv;
  if (relabel) {
    const Vec<double> e(rownew);
    e(jpos) = 1.0;
    hz_product(st, c, c.kh, rownew, qpt1);
    e(jpos) = 0.0;
    curv = u(jpos);
  } else {
    hz_product(st, c, c.kh, qpt2, qpt1);
    curv = dot_from(st, nact, qpt1, qpt2);
  }

  if (curv <= QORCON.EPS10) {
    write_unusable(lprint);
    return reset(st, c, nact, true, monit);
  }

  ++c.nrank;
  ++c.nupd;
  if (c.nupd > st.nu2) return reset(st, c, nact, false, monit);

  Vec<double>(st.r1)(c.nrank) = -1.0 / curv;
  u(jpos) = u(nact);
  store_column(st, hzv(st), c.nrank, nact + 1, qpt1);
  Vec<int64_t>(st.typ)(c.nupd) = 1;
  c.kh = nact + st.off() + 1;
  if (jpos != nact) move_row(st, c, nact, jpos);
  return HzEvent::stored;
}

HzEvent hz_pair(const HzStore& st, HzCounters& c, int64_t nact, const double* yact, double* qpt1,
                double* qpt2, const double* pz, double quiet, int64_t lprint, int64_t& nnoadd,
                int64_t& monit) {
  const Vec<const double> g(yact);
  const Vec<double> y(qpt1);
  for (int64_t i = 1; i <= st.nqp; ++i) y(i) = g(i) - y(i);
  hz_product(st, c, nact + st.off() + 1, qpt1, qpt2);

  const int64_t from = nact + 1, len = st.nqp - from + 1;
  const TwoDots d = len < 1 ? TwoDots{}
                            : two_dots_with(len, Vec<const double>(qpt1).ptr(from),
                                            Vec<const double>(qpt2).ptr(from),
                                            Vec<const double>(pz).ptr(from));
  const double yhy = d.a, sy = d.b;

  if (yhy < 0.0) {
    write_unusable(lprint);
    return reset(st, c, nact, true, monit);
  }
  if (sy <= 0.0) return HzEvent::no_pair;
  if (yhy > 0.0 && std::log10(yhy) - 2.0 * std::log10(sy) >= kOverflowExponent) {
    write_out(kEarlyExit);
    return HzEvent::end_overflow;
  }
  if (sy < quiet) return HzEvent::end_quiet;

  ++c.npair;
  ++nnoadd;
  ++c.nupd;
  if (c.nupd > st.nu2) return reset(st, c, nact, false, monit);

  Vec<double>(st.r2)(c.npair) = (1.0 + yhy / sy) / sy;
  Vec<double>(st.r3)(c.npair) = -1.0 / sy;
  store_column(st, hzs(st), c.npair, nact + 1, pz);
  store_column(st, hzhy(st), c.npair, nact + 1, qpt2);
  c.kh = nact + st.off() + 1;
  Vec<int64_t>(st.typ)(c.nupd) = 2;
  return HzEvent::stored;
}

void hz_drop(const HzStore& st, HzCounters& c, int64_t nact) {
  c.kh = nact + st.off() + 1;
  identity_row(st, c, nact + 1);
}

}  // namespace qor::qp
