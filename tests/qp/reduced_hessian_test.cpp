// The updates of the reduced inverse Hessian against dense algebra: BFGS
// pairs from exact line searches on a quadratic (the dense inverse BFGS
// recursion, then the inverse of the reduced Hessian), the projection of an
// add by a relabel and by a basis update, the identity row of a drop, the
// start of a re-solve; the thresholds that reset, skip or end, and their
// messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qp/reduced_hessian.h"
#include "reduced_hessian_fixture.h"
#include "runtime/message_fixture.h"

namespace {

using hz_test::Dense;
using hz_test::HzArrays;
using hz_test::Reals;
using qor::qp::HzEvent;
using Lines = std::vector<std::string>;

const std::string k15(15, ' ');

Lines poor_direction() {
  return {"", " *** The direction in the current degrees of freedom is poor. ",
          "     If this message appears often, increase the QP diagnostics",
          "     level to obtain more information."};
}
Lines cannot_improve() {
  return {"",
          k15 + "+--------------------- WARNING ------------------------+",
          k15 + "  The degrees of freedom at the current QP subproblem ",
          k15 + "  cannot improve the objective function.",
          k15 + "  A change in the selection of one or more of the Optim",
          k15 + "  variables listed below may address this problem. ",
          k15 + "+---------------------------------------------------+"};
}
Lines early_exit() {
  return {"", "     Information : Search direction in QP is good.",
          "     Exit with this direction early to avoid detected",
          "     potential numerical problems."};
}

// The s'y below which a pair ends the QP, for an objective of scale 1.
constexpr double kQuiet = 1e-10;

// A QP of NQP = 7 variables with M = 2 equations and no fixed variables;
// columns of IDH = NQP - M = 5 rows, so position i lives in row i - 2.
class ReducedHessian : public qor_test::MessageChannels {
 protected:
  static constexpr int64_t kNqp = 7, kM = 2, kIdh = 5;

  explicit ReducedHessian(int64_t nu2 = 10) : a_(kNqp, kIdh, nu2), st_(a_.store()) {}

  Lines padded(const Lines& l) const {
    Lines r;
    for (const std::string& s : l) r.push_back(pad(s));
    return r;
  }
  Lines out() const { return records(kOut); }

  void start(int64_t nact) { qor::qp::hz_start(st_, a_.c, nact, false, kM, 0, monit_); }

  // One exact line search along PZ = -H*g on q(z) = z'Gz/2 + b'z over the
  // positions NACT+1..NQP (the reduced coordinates), then the pair.  The
  // multipliers of the positions 1..NACT change too: they take no part.
  HzEvent exact_step(int64_t nact, const Dense& g, const Reals& b, Reals& z, Reals* s_out = nullptr,
                     Reals* y_out = nullptr) {
    const int64_t nf = kNqp - nact;
    auto gradient = [&](const Reals& at, double multiplier) {
      Reals gr = g.times(at);
      Reals yact(kNqp, multiplier);
      for (int64_t i = 1; i <= nf; ++i) yact[nact + i - 1] = gr[i - 1] + b[i - 1];
      return yact;
    };
    const Reals old = gradient(z, 3.0);
    Reals pz(kNqp, 0.0);
    qor::qp::hz_product(st_, a_.c, nact + a_.off() + 1, old.data(), pz.data());
    Reals p(nf);
    for (int64_t i = 1; i <= nf; ++i) p[i - 1] = -pz[nact + i - 1];
    const Reals gp = g.times(p);
    double gtp = 0.0, pgp = 0.0;
    for (int64_t i = 1; i <= nf; ++i) {
      gtp += old[nact + i - 1] * p[i - 1];
      pgp += p[i - 1] * gp[i - 1];
    }
    const double alpha = -gtp / pgp;
    Reals s(kNqp, 0.0);
    for (int64_t i = 1; i <= nf; ++i) {
      s[nact + i - 1] = alpha * p[i - 1];
      z[i - 1] += alpha * p[i - 1];
    }
    const Reals now = gradient(z, -4.0);
    if (s_out) s_out->assign(s.begin() + nact, s.end());
    if (y_out) {
      y_out->resize(nf);
      for (int64_t i = 1; i <= nf; ++i) (*y_out)[i - 1] = now[nact + i - 1] - old[nact + i - 1];
    }
    Reals qpt1 = old, qpt2(kNqp, 0.0);
    return qor::qp::hz_pair(st_, a_.c, nact, now.data(), qpt1.data(), qpt2.data(), s.data(),
                            kQuiet, 0, nnoadd_, monit_);
  }

  // H = G^-1 on the positions NACT+1..NQP: as many exact steps as there are
  // free positions, from H = I.
  void terminate_on(int64_t nact, const Dense& g) {
    start(nact);
    Reals b(static_cast<size_t>(g.n)), z(static_cast<size_t>(g.n), 0.0);
    for (int64_t i = 0; i < g.n; ++i) b[i] = 1.0 + static_cast<double>(i);
    for (int64_t k = 1; k <= g.n; ++k) ASSERT_EQ(exact_step(nact, g, b, z), HzEvent::stored);
  }

  HzEvent add(int64_t nact, int64_t jpos, bool relabel, const Reals& v = Reals(kNqp, 0.0),
              int64_t lprint = 0) {
    rownew_.assign(kNqp, 0.0);
    Reals qpt1(kNqp, 0.0);
    return qor::qp::hz_add(st_, a_.c, nact, jpos, relabel, rownew_.data(), qpt1.data(), v.data(),
                           lprint, monit_);
  }

  HzEvent pair(int64_t nact, const Reals& y, const Reals& s, int64_t lprint = 0,
               double quiet = kQuiet) {
    Reals qpt1(kNqp, 0.0), qpt2(kNqp, 0.0);
    return qor::qp::hz_pair(st_, a_.c, nact, y.data(), qpt1.data(), qpt2.data(), s.data(), quiet,
                            lprint, nnoadd_, monit_);
  }

  // Row of position `pos` in every stored column.
  std::vector<double> stored_rows(int64_t pos) const {
    std::vector<double> r;
    const int64_t row = pos + a_.off();
    int64_t p = 0, q = 0;
    for (int64_t k = 0; k < a_.c.nupd; ++k) {
      const bool is_pair = a_.typ[k] == 2;
      const int64_t col = is_pair ? ++p : ++q;
      const size_t at = static_cast<size_t>((col - 1) * kIdh + row - 1);
      if (is_pair) {
        r.push_back(a_.s[at]);
        r.push_back(a_.hy[at]);
      } else {
        r.push_back(a_.v[at]);
      }
    }
    return r;
  }

  hz_test::Constants constants_;
  HzArrays a_;
  qor::qp::HzStore st_;
  int64_t monit_ = 0, nnoadd_ = 0;
  Reals rownew_;
};

Dense random_g(int64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  return hz_test::random_spd(n, rng);
}

// Dense inverse BFGS: H := (I - r s y') H (I - r y s') + r s s', r = 1/s'y.
Dense bfgs(const Dense& h, const Reals& s, const Reals& y) {
  const int64_t n = h.n;
  double sy = 0.0;
  for (int64_t i = 0; i < n; ++i) sy += s[i] * y[i];
  const double r = 1.0 / sy;
  Dense left = Dense::identity(n), right = Dense::identity(n), ss(n);
  for (int64_t i = 1; i <= n; ++i)
    for (int64_t j = 1; j <= n; ++j) {
      left(i, j) -= r * s[i - 1] * y[j - 1];
      right(i, j) -= r * y[i - 1] * s[j - 1];
      ss(i, j) = r * s[i - 1] * s[j - 1];
    }
  Dense out = left * h * right;
  for (size_t k = 0; k < out.v.size(); ++k) out.v[k] += ss.v[k];
  return out;
}

TEST_F(ReducedHessian, PairsFromExactLineSearchesAreTheDenseInverseBfgs) {
  const int64_t nact = kM;  // five free positions 3..7, in rows 1..5
  const Dense g = random_g(5, 3);
  start(nact);
  Reals b = {1.0, -2.0, 0.5, 3.0, -1.0}, z(5, 0.0), s, y;
  Dense want = Dense::identity(5);
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(exact_step(nact, g, b, z, &s, &y), HzEvent::stored) << "step " << k;
    want = bfgs(want, s, y);
    EXPECT_LE(hz_test::relative_difference(a_.matrix(nact + 1), want), 1e-12) << "step " << k;
  }
  EXPECT_EQ(a_.c.npair, 3);
  EXPECT_EQ(a_.c.nupd, 3);
  EXPECT_EQ(nnoadd_, 3);
  EXPECT_EQ(a_.c.kh, nact + a_.off() + 1);
  EXPECT_TRUE(out().empty());
}

TEST_F(ReducedHessian, QuadraticTerminationGivesTheInverseReducedHessian) {
  const Dense g = random_g(5, 5);
  terminate_on(kM, g);
  EXPECT_LE(hz_test::relative_difference(a_.matrix(kM + 1), hz_test::inverse(g)), 1e-10);
}

// After an add at JPOS the store, on the positions left free, must be the
// inverse of the reduced Hessian of the smaller null space: for G the
// reduced Hessian before the add and v the added direction in its
// coordinates, P'GP with P the embedding z = P w of {v'z = 0} that keeps
// every coordinate but JPOS, the new position JPOS holding the coordinate
// of position NACT (the exchange made by the add).
Dense projected_inverse(const Dense& g, int64_t nact, int64_t jpos, const Reals& v) {
  // Old coordinates are positions nact..NQP (index 1 = position nact).
  const int64_t nf = g.n - 1;
  std::vector<int64_t> old_of_new;  // position each new free position carries
  for (int64_t pos = nact + 1; pos <= nact + nf; ++pos)
    old_of_new.push_back(pos == jpos ? nact : pos);
  const int64_t ij = jpos - nact + 1;  // coordinate of jpos
  // P: column k = e_c - (v_c / v_jpos) e_jpos, c the coordinate of old_of_new[k].
  std::vector<Reals> p(static_cast<size_t>(nf), Reals(static_cast<size_t>(g.n), 0.0));
  for (int64_t k = 0; k < nf; ++k) {
    const int64_t c = old_of_new[k] - nact + 1;
    p[k][c - 1] = 1.0;
    p[k][ij - 1] = -v[old_of_new[k] - 1] / v[jpos - 1];
  }
  Dense m(nf);
  for (int64_t i = 1; i <= nf; ++i) {
    const Reals gp = g.times(p[i - 1]);
    for (int64_t j = 1; j <= nf; ++j) {
      double sum = 0.0;
      for (int64_t k = 0; k < g.n; ++k) sum += p[j - 1][k] * gp[k];
      m(j, i) = sum;
    }
  }
  return hz_test::inverse(m);
}

struct AddCase {
  bool relabel;
  int64_t jpos;
};

class ReducedHessianAdd : public ReducedHessian,
                          public ::testing::WithParamInterface<AddCase> {};

TEST_P(ReducedHessianAdd, ProjectionIsTheInverseOnTheSmallerNullSpace) {
  const AddCase k = GetParam();
  const int64_t nact0 = kM, nact = nact0 + 1;  // five free positions, then four
  const Dense g = random_g(5, 7);
  terminate_on(nact0, g);
  Reals v(kNqp, 0.0);
  if (k.relabel) {
    v[k.jpos - 1] = 1.0;
  } else {
    const Reals entries = {0.7, -0.3, 1.2, 0.4, -0.9};
    for (int64_t pos = nact; pos <= kNqp; ++pos) v[pos - 1] = entries[pos - nact];
    v[0] = 50.0;  // an active position: takes no part
  }
  const int64_t nupd = a_.c.nupd;
  ASSERT_EQ(add(nact, k.jpos, k.relabel, v), HzEvent::stored);
  const Dense want = projected_inverse(g, nact, k.jpos, v);
  EXPECT_LE(hz_test::relative_difference(a_.matrix(nact + 1), want), 1e-10);
  EXPECT_EQ(a_.c.nupd, nupd + 1);
  EXPECT_EQ(a_.c.nrank, 1);
  EXPECT_EQ(a_.c.kh, nact + a_.off() + 1);
  EXPECT_EQ(rownew_, Reals(kNqp, 0.0));
  EXPECT_TRUE(out().empty());
}

INSTANTIATE_TEST_SUITE_P(RelabelAndUpdate, ReducedHessianAdd,
                         ::testing::Values(AddCase{true, 3},    // at NACT: no row moves
                                           AddCase{true, 5},    // row of NACT moves to 5
                                           AddCase{true, 7},    // ... to the last
                                           AddCase{false, 3},   // basis update at NACT
                                           AddCase{false, 6}),  // ... with the row move
                         [](const auto& info) {
                           return std::string(info.param.relabel ? "Relabel" : "Update") +
                                  "AtPosition" + std::to_string(info.param.jpos);
                         });

// A second add on the projected store: the rows moved by the first are
// used by the second.
TEST_F(ReducedHessian, TwoAddsInARowStayExact) {
  const Dense g = random_g(5, 9);
  terminate_on(kM, g);
  ASSERT_EQ(add(3, 6, true), HzEvent::stored);
  // The reduced Hessian of the positions now free: G without the coordinate
  // of position 6, position 6 holding what position 3 held.
  Dense g4(4);
  const std::vector<int64_t> coordinate = {2, 3, 1, 5};  // of positions 4..7 (1: position 3)
  for (int64_t i = 1; i <= 4; ++i)
    for (int64_t j = 1; j <= 4; ++j) g4(i, j) = g(coordinate[i - 1], coordinate[j - 1]);
  Reals v(kNqp, 0.0);
  v[3] = 0.5;
  v[4] = -1.0;
  v[5] = 0.25;
  v[6] = 2.0;
  ASSERT_EQ(add(4, 7, false, v), HzEvent::stored);
  EXPECT_LE(hz_test::relative_difference(a_.matrix(5), projected_inverse(g4, 4, 7, v)), 1e-10);
}

TEST_F(ReducedHessian, NoRoomForCorrectionsKeepsTheIdentity) {
  HzArrays none(kNqp, kIdh, 0);
  qor::qp::HzStore st = none.store();
  qor::qp::hz_start(st, none.c, kM, false, kM, 0, monit_);
  Reals rownew(kNqp, 0.0), qpt1(kNqp, 0.0), qpt2(kNqp, 0.0);
  EXPECT_EQ(qor::qp::hz_add(st, none.c, kM + 1, 5, true, rownew.data(), qpt1.data(), qpt2.data(),
                            0, monit_),
            HzEvent::reset);
  Reals y(kNqp, 0.0), s(kNqp, 0.0);
  y[4] = 2.0;
  s[4] = 1.0;
  qpt1.assign(kNqp, 0.0);
  EXPECT_EQ(qor::qp::hz_pair(st, none.c, kM + 1, y.data(), qpt1.data(), qpt2.data(), s.data(),
                             kQuiet, 0, nnoadd_, monit_),
            HzEvent::reset);
  EXPECT_EQ(nnoadd_, 1);
  EXPECT_EQ(none.c.nreset, 0);
  EXPECT_EQ(none.c.nupd, 0);
  EXPECT_EQ(none.matrix(kM + 2).v, Dense::identity(kNqp - kM - 1).v);
  EXPECT_TRUE(out().empty());
}

// The curvature of an added direction: at most 1e-10 resets, counted, with
// the text of the print level; above it the correction is stored.
struct CurvatureCase {
  double curv;
  int64_t lprint;
  HzEvent event;
  Lines text;
};

class ReducedHessianCurvature : public ReducedHessian,
                                public ::testing::WithParamInterface<CurvatureCase> {};

TEST_P(ReducedHessianCurvature, SmallCurvatureResets) {
  const CurvatureCase k = GetParam();
  start(kM);
  a_.diag[5 + a_.off() - 1] = k.curv;  // H e_5 = curv e_5
  EXPECT_EQ(add(kM + 1, 5, true, Reals(kNqp, 0.0), k.lprint), k.event);
  EXPECT_EQ(out(), padded(k.text));
  if (k.event == HzEvent::reset_counted) {
    EXPECT_EQ(a_.c.nreset, 1);
    EXPECT_EQ(a_.c.nupd, 0);
    EXPECT_EQ(a_.c.kh, kM + 1 + a_.off() + 1);
    EXPECT_EQ(a_.matrix(kM + 2).v, Dense::identity(kNqp - kM - 1).v);
  } else {
    EXPECT_EQ(a_.c.nreset, 0);
    EXPECT_EQ(a_.c.nupd, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, ReducedHessianCurvature,
    ::testing::Values(CurvatureCase{1e-10, 0, HzEvent::reset_counted, poor_direction()},
                      CurvatureCase{1e-10, 1, HzEvent::reset_counted, cannot_improve()},
                      CurvatureCase{-1.0, 3, HzEvent::reset_counted, cannot_improve()},
                      CurvatureCase{1.0000001e-10, 0, HzEvent::stored, {}}));

TEST_F(ReducedHessian, FifthCountedResetEndsTheQp) {
  start(kM);
  const int64_t row = kM + 1 + a_.off();
  for (int k = 1; k <= 5; ++k) {
    a_.diag[row - 1] = 0.0;  // no curvature along the position about to be added
    const HzEvent e = add(kM + 1, kM + 1, true);
    EXPECT_EQ(e, k < 5 ? HzEvent::reset_counted : HzEvent::too_many) << "reset " << k;
    EXPECT_EQ(a_.c.nreset, k);
    qor::qp::hz_drop(st_, a_.c, kM);  // the position is free again
  }
}

// The pair after an unconstrained step: y = YACT - previous reduced
// gradient (here 0), s = PZ, on one free position with H = d.
struct PairCase {
  const char* name;
  double d, y, s;
  HzEvent event;
  bool lines;            // early-exit lines on OUT
  double quiet = kQuiet;  // the s'y below which the QP ends
};

class ReducedHessianPair : public ReducedHessian,
                           public ::testing::WithParamInterface<PairCase> {};

TEST_P(ReducedHessianPair, Thresholds) {
  const PairCase k = GetParam();
  const int64_t nact = kNqp - 1;
  start(nact);
  a_.diag[kNqp + a_.off() - 1] = k.d;
  Reals y(kNqp, 9.0), s(kNqp, 0.0);
  y[kNqp - 1] = k.y;
  s[kNqp - 1] = k.s;
  EXPECT_EQ(pair(nact, y, s, 0, k.quiet), k.event);
  const bool stored = k.event == HzEvent::stored;
  EXPECT_EQ(a_.c.nupd, stored ? 1 : 0);
  EXPECT_EQ(a_.c.npair, stored ? 1 : 0);
  EXPECT_EQ(nnoadd_, stored ? 1 : 0);
  if (k.event == HzEvent::reset_counted)
    EXPECT_EQ(out(), padded(poor_direction()));
  else
    EXPECT_EQ(out(), k.lines ? padded(early_exit()) : Lines{});
  EXPECT_EQ(a_.c.nreset, k.event == HzEvent::reset_counted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ReducedHessianPair,
    ::testing::Values(PairCase{"NoCurvature", 1.0, 1.0, 0.0, HzEvent::no_pair, false},
                      PairCase{"NegativeCurvature", 1.0, 1.0, -1.0, HzEvent::no_pair, false},
                      PairCase{"TinyCurvatureEndsQuietly", 1.0, 1.0, 5e-11, HzEvent::end_quiet,
                               false},
                      // The same pair of an objective in units 1e-4 times as large.
                      PairCase{"TinyCurvatureOfASmallObjectiveStored", 1.0, 1.0, 5e-11,
                               HzEvent::stored, false, 1e-14},
                      PairCase{"OverflowEnds", 1.0, 1e17, 1e-19, HzEvent::end_overflow, true},
                      PairCase{"LargeButFine", 1.0, 1e17, 1e-18, HzEvent::stored, false},
                      PairCase{"IndefiniteResets", -1.0, 1.0, 1.0, HzEvent::reset_counted, false},
                      PairCase{"Ordinary", 1.0, 2.0, 0.5, HzEvent::stored, false}),
    [](const auto& info) { return std::string(info.param.name); });

// y = 2, s = 0.5 on one position with H = 1: H+ = 1 + (1 + 4/1)/1 * 0.25 - 2*0.5*2/1 = 0.25 = s/y.
TEST_F(ReducedHessian, PairOnOnePositionIsTheSecant) {
  const int64_t nact = kNqp - 1;
  start(nact);
  Reals y(kNqp, 0.0), s(kNqp, 0.0);
  y[kNqp - 1] = 2.0;
  s[kNqp - 1] = 0.5;
  ASSERT_EQ(pair(nact, y, s), HzEvent::stored);
  EXPECT_DOUBLE_EQ(a_.matrix(kNqp)(1, 1), 0.25);
}

TEST_F(ReducedHessian, ResetCountsThePairsIntoTheMonitor) {
  const Dense g = random_g(5, 13);
  terminate_on(kM, g);
  ASSERT_EQ(a_.c.npair, 5);
  monit_ = 0;
  // A basis update whose representation vanishes on the free positions.
  EXPECT_EQ(add(kM + 1, kM + 1, false, Reals(kNqp, 0.0)), HzEvent::reset_counted);
  EXPECT_EQ(monit_, 5);
  EXPECT_EQ(a_.c.npair, 0);
  EXPECT_EQ(a_.c.nrank, 0);
}

TEST_F(ReducedHessian, VertexEmptiesTheStore) {
  const Dense g = random_g(5, 17);
  terminate_on(kM, g);
  monit_ = 2;
  qor::qp::hz_empty(a_.c, monit_);
  EXPECT_EQ(monit_, 7);
  EXPECT_EQ(a_.c.nupd, 0);
  EXPECT_EQ(a_.c.npair, 0);
  EXPECT_EQ(a_.c.nrank, 0);
}

// A drop frees position NACT+1: identity row and column there, zero in that
// row of every stored correction, the rest of H as it was.
TEST_F(ReducedHessian, DropGivesTheIdentityRow) {
  const Dense g = random_g(5, 19);
  terminate_on(kM, g);
  Reals v(kNqp, 0.0);
  v[5] = 1.0;
  ASSERT_EQ(add(kM + 1, 6, true, v), HzEvent::stored);  // position 3 now active
  const Dense before = a_.matrix(kM + 2);                // positions 4..7
  qor::qp::hz_drop(st_, a_.c, kM);                       // position 3 free again
  EXPECT_EQ(a_.c.kh, kM + a_.off() + 1);
  EXPECT_EQ(stored_rows(kM + 1), std::vector<double>(stored_rows(kM + 1).size(), 0.0));
  const Dense after = a_.matrix(kM + 1);  // positions 3..7
  for (int64_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(after(1, i), i == 1 ? 1.0 : 0.0) << i;
    EXPECT_EQ(after(i, 1), i == 1 ? 1.0 : 0.0) << i;
  }
  for (int64_t i = 2; i <= 5; ++i)
    for (int64_t j = 2; j <= 5; ++j) EXPECT_EQ(after(i, j), before(i - 1, j - 1)) << i << "," << j;
}

// A re-solve starts from the equations alone and keeps the store: the
// positions it frees get the identity row and column, the curvature of the
// positions that were free survives.  A fresh start empties the store.
TEST_F(ReducedHessian, ResolveStartKeepsCorrectionsAndClearsFreedRows) {
  const Dense g = random_g(5, 23);
  terminate_on(kM, g);
  Reals v(kNqp, 0.0);
  v[3] = 1.0;
  ASSERT_EQ(add(kM + 1, 4, true, v), HzEvent::stored);
  v.assign(kNqp, 0.0);
  v[3] = 0.3;
  v[4] = 1.0;
  v[5] = -0.2;
  v[6] = 0.6;
  ASSERT_EQ(add(kM + 2, 5, false, v), HzEvent::stored);  // positions 3, 4 active
  const Dense kept = a_.matrix(kM + 3);                  // positions 5..7
  const int64_t nupd = a_.c.nupd;
  a_.c.nreset = 2;
  a_.diag[kM + 1 + a_.off() - 1] = 5.0;

  qor::qp::hz_start(st_, a_.c, kM, true, kM, kM + 2, monit_);
  EXPECT_EQ(a_.c.nupd, nupd);
  EXPECT_EQ(a_.c.nreset, 0);
  EXPECT_EQ(a_.c.kh, kM + a_.off() + 1);
  for (int64_t pos : {kM + 1, kM + 2})
    EXPECT_EQ(stored_rows(pos), std::vector<double>(stored_rows(pos).size(), 0.0)) << pos;
  const Dense h = a_.matrix(kM + 1);  // positions 3..7
  for (int64_t i = 1; i <= 5; ++i)
    for (int64_t j = 1; j <= 2; ++j) {
      EXPECT_EQ(h(i, j), i == j ? 1.0 : 0.0) << i << "," << j;
      EXPECT_EQ(h(j, i), i == j ? 1.0 : 0.0) << j << "," << i;
    }
  for (int64_t i = 3; i <= 5; ++i)
    for (int64_t j = 3; j <= 5; ++j)
      EXPECT_NEAR(h(i, j), kept(i - 2, j - 2), 1e-14) << i << "," << j;

  qor::qp::hz_start(st_, a_.c, kM, false, kM, kM, monit_);
  EXPECT_EQ(a_.c.nupd, 0);
  EXPECT_EQ(a_.c.npair, 0);
  EXPECT_EQ(a_.c.nrank, 0);
  EXPECT_EQ(a_.matrix(kM + 1).v, Dense::identity(5).v);
}

}  // namespace
