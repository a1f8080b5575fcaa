// Column replacement LSOLVC on the factors reset to the identity (as the QP
// keeps them) and on factors from LSOLVA, the compression LSOLVE, and the
// refusals.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "la05_fixture.h"
#include "runtime/message_fixture.h"
#include "support/armed_call.h"

namespace {

using la05_test::Dense;
using la05_test::Ints;
using la05_test::Reals;
using la05_test::Storage;

// A random replacement column: a few entries of either sign, one of them
// larger than the rest.
Reals random_column(int64_t n, std::mt19937& gen, double density) {
  std::uniform_real_distribution<double> u(-1.0, 1.0), coin(0.0, 1.0);
  std::uniform_int_distribution<int64_t> pick(1, n);
  Reals c(n, 0.0);
  for (int64_t i = 1; i <= n; ++i)
    if (coin(gen) < density) c[i - 1] = u(gen);
  c[pick(gen) - 1] = (coin(gen) < 0.5 ? -1.0 : 1.0) * (3.0 + coin(gen));
  return c;
}

struct Replacement {
  int64_t mcol;
  Reals column;
};

// Random replacements of the columns of `start`, each keeping the matrix
// well away from singular (a column that would not is drawn again); the
// eighth replaces the column the seventh replaced.
std::vector<Replacement> random_sequence(Dense e, int64_t count, unsigned seed, double density) {
  const int64_t n = e.n;
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int64_t> pick(1, n);
  std::vector<Replacement> seq;
  while (static_cast<int64_t>(seq.size()) < count) {
    const int64_t j = seq.size() == 7 ? seq.back().mcol : pick(gen);
    const Reals c = random_column(n, gen, density);
    Dense next = e;
    next.set_column(j, c);
    if (next.relative_min_pivot() < 1e-3) continue;
    e = next;
    seq.push_back({j, c});
  }
  return seq;
}

class La05Update : public la05_test::La05State {};

TEST_F(La05Update, ResetGivesTheIdentity) {
  Storage s(4, 8);
  ASSERT_TRUE(s.reset());
  EXPECT_EQ(s.g, 1.0);
  EXPECT_EQ(LSOLVD.LENL, 0);
  EXPECT_EQ(LSOLVD.LENU, 4);
  EXPECT_EQ(LSOLVD.LROW, 4);
  EXPECT_EQ(LSOLVD.LCOL, 4);
  EXPECT_EQ(LSOLVD.NCP, 0);
  la05_test::expect_consistent(s, "reset");
  EXPECT_EQ(s.solve({1, 2, 3, 4}, false), (Reals{1, 2, 3, 4}));
  EXPECT_EQ(s.solve({1, 2, 3, 4}, true), (Reals{1, 2, 3, 4}));
}

TEST_F(La05Update, ReplacementOfTheIdentityNeedsNoElimination) {
  // Column j by v with v_j != 0: the spike is a triangular column.
  struct Case { int64_t j; Reals v; } cases[] = {
      {1, {2, 1, 0, -1}}, {3, {0, 5, 0.5, 7}}, {4, {1, 1, 1, 1}}, {2, {0, -3, 0, 0}}};
  for (const Case& c : cases) {
    Storage s(4, 20);
    ASSERT_TRUE(s.reset());
    EXPECT_GE(s.replace(c.j, c.v), 0.0) << c.j;
    EXPECT_EQ(LSOLVD.LENL, 0) << c.j;
    Dense e = Dense::identity(4);
    e.set_column(c.j, c.v);
    la05_test::expect_consistent(s, "column " + std::to_string(c.j));
    la05_test::expect_solves(s, e, "column " + std::to_string(c.j));
  }
}

TEST_F(La05Update, SequenceOfReplacementsAgainstADenseMatrix) {
  struct Case { int64_t n; double density; unsigned seed; } cases[] = {
      {6, 0.5, 21}, {12, 0.3, 22}, {25, 0.15, 23}, {25, 0.4, 24}};
  for (const Case& c : cases) {
    Storage s(c.n, 40 * c.n * c.n);
    ASSERT_TRUE(s.reset());
    Dense e = Dense::identity(c.n);
    int64_t step = 0;
    for (const Replacement& r : random_sequence(Dense::identity(c.n), 30, c.seed, c.density)) {
      const std::string where = "seed " + std::to_string(c.seed) + " step " + std::to_string(++step);
      s.g = 1.0;
      ASSERT_GE(s.replace(r.mcol, r.column), 0.0) << where;
      e.set_column(r.mcol, r.column);
      la05_test::expect_consistent(s, where);
      la05_test::expect_solves(s, e, where);
      if (HasFailure()) return;
    }
    EXPECT_GT(LSOLVD.LENL, 0) << "the sequence never eliminated";
  }
}

TEST_F(La05Update, ReplacementOnFactorsOfTheFullFactorisation) {
  const la05_test::Triplets t = la05_test::random_matrix(15, 0.2, 31);
  Storage s(15, 3000);
  ASSERT_GE(s.factorise(t.rows, t.cols, t.vals), 0.0);
  Dense e = t.dense;
  int64_t step = 0;
  for (const Replacement& r : random_sequence(t.dense, 20, 32, 0.3)) {
    const std::string where = "step " + std::to_string(++step);
    s.g = 1.0;
    e.set_column(r.mcol, r.column);
    ASSERT_GE(s.replace(r.mcol, r.column), 0.0) << where;
    la05_test::expect_consistent(s, where);
    la05_test::expect_solves(s, e, where);
    if (HasFailure()) return;
  }
}

TEST_F(La05Update, HandPickedSequences) {
  // Small integer sequences on E = I of order 4 whose bumps have a row that
  // the spike row does not meet (the elimination passes over it).
  const std::vector<std::vector<Replacement>> cases = {
      {{2, {1, -1, -2, -1}}, {4, {-2, 2, -2, 0}}, {1, {-1, 0, 0, -1}}},
      {{4, {0, -1, -2, 2}}, {2, {2, -1, -2, 0}}, {3, {0, 2, 1, 2}}},
      {{1, {-2, 0, 0, -2}}, {4, {0, 0, -1, -2}}, {2, {2, 2, 1, 2}}, {4, {0, 1, 0, -2}}},
  };
  int64_t c = 0;
  for (const std::vector<Replacement>& seq : cases) {
    Storage s(4, 60);
    ASSERT_TRUE(s.reset());
    Dense e = Dense::identity(4);
    int64_t step = 0;
    ++c;
    for (const Replacement& r : seq) {
      const std::string where = "case " + std::to_string(c) + " step " + std::to_string(++step);
      s.g = 1.0;
      ASSERT_GE(s.replace(r.mcol, r.column), 0.0) << where;
      e.set_column(r.mcol, r.column);
      la05_test::expect_consistent(s, where);
      la05_test::expect_solves(s, e, where);
    }
  }
}

TEST_F(La05Update, ThresholdDecidesTheRowInterchange) {
  // E = [[1, a], [0, 1]], then column 1 by (1e-3, 1): the bump is rows 2 and
  // 1, and row 1 (the spike row) is reduced by row 2 in column 2 unless the
  // threshold makes the two change places.  With a = 100 they change places
  // and the only entry created is about 1; with a = 2 both pass the
  // threshold, the rows are equally long, and the entry created is
  // 1e-3 - 2.
  struct Case { double a, g; } cases[] = {{100.0, 1.0}, {2.0, 2.0 - 1e-3}};
  for (const Case& c : cases) {
    Storage s(2, 20);
    ASSERT_TRUE(s.reset());
    ASSERT_GE(s.replace(2, {c.a, 1.0}), 0.0);
    s.g = 1.0;
    EXPECT_DOUBLE_EQ(s.replace(1, {1e-3, 1.0}), c.g) << c.a;
    EXPECT_EQ(s.state.LENL, 1);
    Dense e(2);
    e.v = {1e-3, c.a, 1.0, 1.0};
    la05_test::expect_consistent(s, "a " + std::to_string(c.a));
    la05_test::expect_solves(s, e, "a " + std::to_string(c.a));
  }
}

TEST_F(La05Update, SmallStorageCompressesAndSolvesIdentically) {
  // The same sequence in ample and in tight storage: compression keeps the
  // order of every row and column, so every solution is bit for bit equal.
  // The tight storage is the caller's: it may not grow.
  const la05_test::NoGrowth no_growth;
  const int64_t n = 20;
  const std::vector<Replacement> seq = random_sequence(Dense::identity(n), 30, 41, 0.3);
  Storage roomy(n, 100000), tight(n, 0);
  // The tightest IA with which the whole sequence goes through.
  auto run = [&](Storage& s) {
    if (!s.reset()) return false;
    for (const Replacement& r : seq) {
      s.g = 1.0;
      if (s.replace(r.mcol, r.column) < 0.0) return false;
    }
    return true;
  };
  ASSERT_TRUE(run(roomy));
  EXPECT_EQ(roomy.state.NCP, 0);
  int64_t ia = 400;
  for (;; --ia) {
    Storage probe(n, ia - 1);
    if (!run(probe)) break;
  }
  tight = Storage(n, ia);
  ASSERT_TRUE(tight.reset());
  ASSERT_TRUE(roomy.reset());
  int64_t step = 0, compressions = 0;
  for (const Replacement& r : seq) {
    const std::string where = "step " + std::to_string(++step);
    roomy.g = tight.g = 1.0;
    ASSERT_GE(roomy.replace(r.mcol, r.column), 0.0) << where;
    const int64_t ncp = tight.state.NCP;
    ASSERT_GE(tight.replace(r.mcol, r.column), 0.0) << where;
    compressions = tight.state.NCP;
    EXPECT_LE(tight.state.NCP - ncp, 20) << where;
    la05_test::expect_consistent(tight, where);
    const Reals b(n, 1.0);
    EXPECT_EQ(tight.solve(b, false), roomy.solve(b, false)) << where;
    EXPECT_EQ(tight.solve(b, true), roomy.solve(b, true)) << where;
    EXPECT_EQ(tight.g, roomy.g) << where;
  }
  EXPECT_GT(compressions, 0);
}

TEST_F(La05Update, SingularReplacements) {
  // -6 without a message: every new component small, non-zeros only before
  // the old pivot position, and a pivot cancelled to zero.
  struct Case {
    const char* name;
    std::vector<Replacement> before;  // successful replacements first
    Replacement last;
  } cases[] = {
      {"all components small", {}, {2, {1e-11, -1e-12, 0}}},
      {"only before the pivot position", {}, {3, {1, 2, 0}}},
      {"cancelled pivot", {{1, {1, 1, 0}}}, {2, {1, 1, 0}}},
      {"dependent on two columns", {{1, {1, 1, 0}}, {2, {0, 1, 1}}}, {3, {1, 2, 1}}},
  };
  for (const Case& c : cases) {
    Storage s(3, 40);
    ASSERT_TRUE(s.reset());
    for (const Replacement& r : c.before) ASSERT_GE(s.replace(r.mcol, r.column), 0.0) << c.name;
    EXPECT_EQ(s.replace(c.last.mcol, c.last.column), -6.0) << c.name;
    // Refused from now on; the reset makes the storage usable again.
    EXPECT_EQ(s.solve({1, 2, 3}, false), (Reals{1, 2, 3})) << c.name;
    ASSERT_TRUE(s.reset());
    EXPECT_EQ(s.solve({1, 2, 3}, true), (Reals{1, 2, 3})) << c.name;
  }
}

TEST_F(La05Update, StorageShorterThanTheOrderIsRefused) {
  Storage s(5, 4);
  s.a.assign(4, 9.0);
  EXPECT_FALSE(s.reset());
  EXPECT_EQ(s.g, -7.0);
  EXPECT_EQ(s.a, Reals(4, 9.0));
  EXPECT_EQ(s.iw, Ints(40, 0));
  s.g = 1.0;  // as the QP does before every replacement
  EXPECT_EQ(s.replace(1, {1, 0, 0, 0, 0}), -7.0);
  s.g = 1.0;
  EXPECT_EQ(s.solve({1, 2, 3, 4, 5}, false), (Reals{1, 2, 3, 4, 5}));
}

// Storage that runs out grows: the same replacements in ample storage and
// in storage of the caller's that holds the identity only give the same
// solutions and statuses bit for bit (where the factors are changes
// nothing).  The caller's arrays then name the storage the layer holds,
// where the compression LSOLVE works too, and the next reset gives it up.
TEST_F(La05Update, StorageThatRunsOutGrowsAndSolvesIdentically) {
  struct Case {
    const char* name;
    int64_t n, count;
    unsigned seed;
    double density;
  };
  const Case cases[] = {{"sparse columns", 20, 30, 41, 0.3}, {"dense columns", 30, 45, 5, 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Replacement> seq = random_sequence(Dense::identity(c.n), c.count, c.seed,
                                                         c.density);
    Storage roomy(c.n, 100000), grown(c.n, c.n);
    ASSERT_TRUE(roomy.reset());
    ASSERT_TRUE(grown.reset());
    const Reals b(c.n, 1.0);
    int64_t step = 0;
    for (const Replacement& r : seq) {
      const std::string where = "step " + std::to_string(++step);
      roomy.g = grown.g = 1.0;
      ASSERT_GE(roomy.replace(r.mcol, r.column), 0.0) << where;
      ASSERT_GE(grown.replace(r.mcol, r.column), 0.0) << where;
      la05_test::expect_consistent(grown, where);
      EXPECT_EQ(grown.solve(b, false), roomy.solve(b, false)) << where;
      EXPECT_EQ(grown.solve(b, true), roomy.solve(b, true)) << where;
      EXPECT_EQ(grown.g, roomy.g) << where;
    }
    const la05_test::Files held = grown.files();
    ASSERT_TRUE(held.held);
    EXPECT_GE(held.ia, 2 * c.n);
    EXPECT_LE(grown.state.LROW + grown.state.LENL, held.ia);

    // LSOLVE, called with the caller's arrays, packs the held files.
    const int64_t rows = qor::logical(true), cols = qor::logical(false);
    grown.with_state([&] {
      LSOLVE(grown.a.data(), &grown.IND(1, 2), &grown.IP(1, 1), &grown.n, &grown.IW(1, 1),
             &grown.ia, &rows);
      LSOLVE(grown.a.data(), &grown.IND(1, 1), &grown.IP(1, 2), &grown.n, &grown.IW(1, 2),
             &grown.ia, &cols);
      return 0;
    });
    EXPECT_EQ(grown.state.LROW, grown.state.LENU);
    EXPECT_EQ(grown.state.LCOL, grown.state.LENU);
    la05_test::expect_consistent(grown, "packed");
    EXPECT_EQ(grown.solve(b, false), roomy.solve(b, false));

    ASSERT_TRUE(grown.reset());
    EXPECT_FALSE(grown.files().held);
    EXPECT_EQ(grown.solve(b, false), b);
    la05_test::expect_consistent(grown, "reset");
  }
}

// The full factorisation grows too: in storage that holds only the entries
// it gives the factors of ample storage.
TEST_F(La05Update, FactorisationThatRunsOutGrows) {
  const la05_test::Triplets t = la05_test::random_matrix(25, 0.3, 11);
  const int64_t ne = static_cast<int64_t>(t.vals.size());
  Storage roomy(25, 20 * ne), grown(25, ne);
  ASSERT_GE(roomy.factorise(t.rows, t.cols, t.vals), 0.0);
  ASSERT_GE(grown.factorise(t.rows, t.cols, t.vals), 0.0);
  EXPECT_TRUE(grown.files().held);
  EXPECT_EQ(grown.g, roomy.g);
  la05_test::expect_consistent(grown, "grown");
  la05_test::expect_solves(grown, t.dense, "grown");
  const Reals b(25, 1.0);
  EXPECT_EQ(grown.solve(b, false), roomy.solve(b, false));
  EXPECT_EQ(grown.solve(b, true), roomy.solve(b, true));
  // A new factorisation in the same arrays starts in them again.
  const la05_test::Triplets d = la05_test::random_matrix(25, 0.0, 3);
  ASSERT_GE(grown.factorise(d.rows, d.cols, d.vals), 0.0);
  EXPECT_FALSE(grown.files().held);
  la05_test::expect_solves(grown, d.dense, "diagonal");
}

TEST_F(La05Update, CompressionPacksAFileAndCountsIt) {
  // A row file of 3 rows with holes: row 1 at 4-5, row 2 empty (start 2
  // kept), row 3 at 7-9; the rest free.
  Storage s(3, 12);
  s.IP(1, 1) = 4;
  s.IW(1, 1) = 2;
  s.IP(2, 1) = 2;
  s.IW(2, 1) = 0;
  s.IP(3, 1) = 7;
  s.IW(3, 1) = 3;
  const Ints cols{0, 0, 0, 3, 1, 0, 2, 3, 1, 0};
  for (int64_t k = 1; k <= 10; ++k) {
    s.IND(k, 2) = cols[k - 1];
    s.a[k - 1] = 10.0 * k;
  }
  LSOLVD.LROW = 10;
  LSOLVD.NCP = 4;
  const int64_t n = 3, rows = qor::logical(true);
  LSOLVE(s.a.data(), &s.IND(1, 2), &s.IP(1, 1), &n, &s.IW(1, 1), &s.ia, &rows);
  EXPECT_EQ(LSOLVD.NCP, 5);
  EXPECT_EQ(LSOLVD.LROW, 5);
  EXPECT_EQ((Ints{s.IP(1, 1), s.IP(2, 1), s.IP(3, 1)}), (Ints{1, 2, 3}));
  EXPECT_EQ((Ints{s.IW(1, 1), s.IW(2, 1), s.IW(3, 1)}), (Ints{2, 0, 3}));
  EXPECT_EQ((Ints{s.IND(1, 2), s.IND(2, 2), s.IND(3, 2), s.IND(4, 2), s.IND(5, 2)}),
            (Ints{3, 1, 2, 3, 1}));
  EXPECT_EQ((Reals{s.a[0], s.a[1], s.a[2], s.a[3], s.a[4]}), (Reals{40, 50, 70, 80, 90}));

  // The column file: the values are not touched.
  s.IP(1, 2) = 3;
  s.IW(1, 2) = 1;
  s.IP(2, 2) = 1;
  s.IW(2, 2) = 1;
  s.IP(3, 2) = 5;
  s.IW(3, 2) = 0;
  s.IND(1, 1) = 2;
  s.IND(2, 1) = 0;
  s.IND(3, 1) = 1;
  LSOLVD.LCOL = 3;
  const Reals values = s.a;
  const int64_t cols_file = qor::logical(false);
  LSOLVE(s.a.data(), &s.IND(1, 1), &s.IP(1, 2), &n, &s.IW(1, 2), &s.ia, &cols_file);
  EXPECT_EQ(LSOLVD.LCOL, 2);
  EXPECT_EQ((Ints{s.IP(1, 2), s.IP(2, 2), s.IP(3, 2)}), (Ints{2, 1, 5}));
  EXPECT_EQ((Ints{s.IND(1, 1), s.IND(2, 1)}), (Ints{2, 1}));
  EXPECT_EQ(s.a, values);
}

// Moving a list to the end of its file, in both files laid out alike: list
// 1 at 1-2, a hole at 3, list 2 at 4-5, one multiplier at the top.  The
// room test of the column file keeps one position more than that of the
// row file, so at IA 9 only the column file is compressed first.
TEST_F(La05Update, MovingAListToTheEndOfItsFile) {
  const la05_test::NoGrowth no_growth;  // "no room" stands
  struct Case {
    const char* name;
    bool rows;
    int64_t ia;
    bool may_compress;
    int64_t at;   // position returned (0: no room)
    int64_t ncp;  // compressions made
  };
  const Case cases[] = {
      {"row file, room at the end", true, 9, true, 8, 0},
      {"column file, compressed first", false, 9, true, 7, 1},
      {"column file, no compression allowed", false, 9, false, 0, 0},
      {"row file, compressed first", true, 8, true, 7, 1},
      {"row file, no room even compressed", true, 7, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Storage s(2, c.ia);
    const int64_t col = c.rows ? 2 : 1;  // the index column of the file
    const Ints index{7, 8, 0, 9, 6};
    for (int64_t k = 1; k <= 5; ++k) {
      s.IND(k, col) = index[k - 1];
      s.a[k - 1] = 10.0 * k;
    }
    const int64_t file = c.rows ? 1 : 2;
    s.IP(1, file) = 1;
    s.IW(1, file) = 2;
    s.IP(2, file) = 4;
    s.IW(2, file) = 2;
    LSOLVD.LROW = LSOLVD.LCOL = 5;
    LSOLVD.LENL = 1;
    LSOLVD.LENU = 4;
    LSOLVD.NCP = 3;
    const Reals before = s.a;
    qor::la05::Factors f(s.a.data(), s.ind.data(), s.ia, 2, s.ip.data(), s.iw.data(),
                               s.w.data(), c.may_compress ? 23 : 3);
    const int64_t at = qor::la05::move_to_end(
        f, c.rows ? qor::la05::row_file(f) : qor::la05::col_file(f), 1);
    EXPECT_EQ(at, c.at);
    EXPECT_EQ(LSOLVD.NCP - 3, c.ncp);
    const int64_t last = c.rows ? LSOLVD.LROW : LSOLVD.LCOL;
    if (c.at == 0) {
      EXPECT_EQ(last, 5) << "nothing moved";
      EXPECT_EQ((Ints{s.IP(1, file), s.IW(1, file)}), (Ints{1, 2}));
      EXPECT_EQ(s.a, before);
      continue;
    }
    // The list sits just before the returned position with one more count,
    // its old places are free, and list 2 keeps its entries.
    EXPECT_EQ(last, c.at);
    EXPECT_EQ((Ints{s.IP(1, file), s.IW(1, file)}), (Ints{c.at - 2, 3}));
    EXPECT_EQ((Ints{s.IND(c.at - 2, col), s.IND(c.at - 1, col)}), (Ints{7, 8}));
    EXPECT_EQ((Ints{s.IND(s.IP(2, file), col), s.IND(s.IP(2, file) + 1, col)}), (Ints{9, 6}));
    if (c.ncp == 0) {
      EXPECT_EQ((Ints{s.IND(1, col), s.IND(2, col)}), (Ints{0, 0}));
    }
    if (c.rows) {
      EXPECT_EQ((Reals{s.a[c.at - 3], s.a[c.at - 2]}), (Reals{10, 20}));
    } else {
      EXPECT_EQ(s.a, before) << "the column file moves no values";
    }
  }
}

TEST_F(La05Update, CountsOfTheQp) {
  QPCNTS_block saved_counts = QPCNTS;
  QORLUW_block saved_luw = QORLUW;
  QPCNTS.NRIG = 9;
  QORLUW.LUMAX = 99;
  qor::la05::begin_qp();
  EXPECT_EQ(LSOLVD.SMLPIV, 1e-10);
  EXPECT_EQ(QPCNTS.NRIG, 0);
  EXPECT_EQ(QORLUW.LUMAX, 0);
  Storage s(3, 30);
  ASSERT_TRUE(s.reset());
  EXPECT_EQ(QORLUW.LUMAX, 3);
  ASSERT_GE(s.replace(1, {1, 1, 1}), 0.0);
  qor::la05::count_replacement();
  EXPECT_EQ(QPCNTS.NRIG, 1);
  EXPECT_EQ(QORLUW.LUMAX, LSOLVD.LENL + LSOLVD.LENU);
  EXPECT_EQ(QORLUW.LUMAX, 5);
  QPCNTS = saved_counts;
  QORLUW = saved_luw;
}

// ---- messages of the refusals ----------------------------------------------------

class La05UpdateMessages : public qor_test::MessageChannels {
 protected:
  void SetUp() override {
    MessageChannels::SetUp();
    saved_ = LSOLVD;
    LSOLVD.SMLPIV = 1e-10;
    LSOLVD.LP = kAct;
  }
  void TearDown() override {
    LSOLVD = saved_;
    qor::la05::release_all_held();
    MessageChannels::TearDown();
  }
  std::vector<std::string> trimmed(int64_t unit) const {
    std::vector<std::string> r = records(unit);
    for (std::string& l : r) l.erase(l.find_last_not_of(' ') + 1);
    return r;
  }
  // The trimmed records of a unit after the first `from`.
  std::vector<std::string> trimmed_after(int64_t unit, size_t from) const {
    std::vector<std::string> r = trimmed(unit);
    r.erase(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(std::min(from, r.size())));
    return r;
  }
  LSOLVD_block saved_{};
};

TEST_F(La05UpdateMessages, NegativeStatusRefusesSolveAndReplacement) {
  Storage s(3, 20);
  ASSERT_TRUE(s.reset());
  const Storage before = s;
  s.g = -6.0;
  EXPECT_EQ(s.solve({1, 2, 3}, false), (Reals{1, 2, 3}));
  const std::vector<std::string> solve_msg = {
      "", "", "     Error return from LSOLVB because earlier entry gave error return"};
  EXPECT_EQ(trimmed(kAct), solve_msg);
  EXPECT_EQ(trimmed(kOut), solve_msg);

  s.w = {1, 1, 1};
  const int64_t mcol = 2;
  const double upiv = 0.1;
  LSOLVC(s.a.data(), s.ind.data(), &s.ia, &s.n, s.ip.data(), s.iw.data(), s.w.data(), &s.g, &upiv,
         &mcol);
  EXPECT_EQ(s.g, -6.0);
  EXPECT_EQ(s.a, before.a);
  EXPECT_EQ(s.ind, before.ind);
  EXPECT_EQ(s.iw, before.iw);
  EXPECT_EQ(trimmed(kStd), (std::vector<std::string>{"", "", "     Earlier entry gave error return"}));
  std::vector<std::string> out = trimmed(kOut);
  out.erase(out.begin(), out.begin() + 3);
  EXPECT_EQ(out, (std::vector<std::string>{"", "", "     Earlier entry gave error return", "", "",
                                           "     Error return from LSOLVC because of this."}));
}

TEST_F(La05UpdateMessages, StorageExhaustedInAReplacement) {
  // The identity of order 6 in 8 positions: a full new column cannot be
  // stored even after compressing, and the storage may not grow.
  const la05_test::NoGrowth no_growth;
  Storage s(6, 8);
  ASSERT_TRUE(s.reset());
  EXPECT_EQ(s.replace(1, {1, 1, 1, 1, 1, 1}), -7.0);
  EXPECT_EQ(trimmed(kOut), (std::vector<std::string>{"", "", "     IA is too small", "", "",
                                                     "     Error return from LSOLVC because of this."}));
  EXPECT_TRUE(trimmed(kStd).empty());
}

}  // namespace

namespace {

// A full new column in the identity of order 6 in 8 positions grows the
// storage; where growing stops short of what the replacement needs, the
// refusal is the one of storage that cannot grow: -7 and its messages.
TEST_F(La05UpdateMessages, GrowingStopsAtTheLimit) {
  struct Case {
    const char* name;
    int64_t limit;  // positions a held set may have (0: the default)
    double g;       // the replacement's status
  };
  const Case cases[] = {{"within the limit", 0, 1.0}, {"limit too low", 10, -7.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t out0 = trimmed(kOut).size(), std0 = trimmed(kStd).size();
    const int64_t previous = qor::la05::set_held_limit(c.limit);
    Storage s(6, 8);
    ASSERT_TRUE(s.reset());
    EXPECT_EQ(s.replace(1, {1, 1, 1, 1, 1, 1}), c.g);
    qor::la05::set_held_limit(previous);
    EXPECT_TRUE(s.files().held) << "the storage grew";
    EXPECT_LE(s.files().ia, c.limit > 0 ? c.limit : qor::la05::kHeldLimit);
    const std::vector<std::string> refused = {"", "", "     IA is too small", "", "",
                                              "     Error return from LSOLVC because of this."};
    EXPECT_EQ(trimmed_after(kOut, out0), c.g < 0.0 ? refused : std::vector<std::string>{});
    EXPECT_TRUE(trimmed_after(kStd, std0).empty());
    // The reset makes the caller's storage usable again.
    ASSERT_TRUE(s.reset());
    EXPECT_FALSE(s.files().held);
    EXPECT_EQ(s.solve({1, 2, 3, 4, 5, 6}, false), (Reals{1, 2, 3, 4, 5, 6}));
  }
}

// Out of memory while the storage grows: -7 and the boundary guard's line,
// nothing of the new storage kept (the sanitizer's leak check); the reset
// and the same replacement then go through.
TEST_F(La05UpdateMessages, OutOfMemoryWhileGrowing) {
  int64_t made = 0;
  for (int64_t k = 1;; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    Storage s(6, 8);
    ASSERT_TRUE(s.reset());
    s.g = 1.0;
    s.solve({1, 1, 1, 1, 1, 1}, false);  // the new column under the lower part, in W05
    const int64_t mcol = 1;
    const double upiv = 0.1;
    LSOLVD = s.state;
    const qor::test::Armed r = qor::test::run_armed(k, [&] {
      LSOLVC(s.a.data(), s.ind.data(), &s.ia, &s.n, s.ip.data(), s.iw.data(), s.w.data(), &s.g,
             &upiv, &mcol);
    });
    s.state = LSOLVD;
    if (!r.fired) break;
    ++made;
    EXPECT_EQ(s.g, -7.0);
    EXPECT_EQ(r.unit20, "LSOLVC: out of memory\n");
    EXPECT_TRUE(buffer_is_free());
    ASSERT_TRUE(s.reset());
    EXPECT_EQ(s.replace(1, {1, 1, 1, 1, 1, 1}), 1.0);
  }
  EXPECT_GT(made, 0) << "growing allocated nothing";
}

// Past kHeldSets sets the oldest is given up: its factors are lost, and the
// solve and the replacement refuse them as after a failure; the others are
// still found.
TEST_F(La05UpdateMessages, FactorsWhoseHeldStorageWasGivenUpAreRefused) {
  std::vector<Storage> sets;
  for (int64_t t = 0; t <= qor::la05::kHeldSets; ++t) sets.emplace_back(6, 8);
  for (Storage& s : sets) {
    ASSERT_TRUE(s.reset());
    ASSERT_EQ(s.replace(1, {1, 1, 1, 1, 1, 1}), 1.0);
  }
  EXPECT_EQ(qor::la05::held_where(sets[0].a.data(), sets[0].ind.data(), 8), qor::la05::Where::lost);
  for (size_t t = 1; t < sets.size(); ++t) EXPECT_TRUE(sets[t].files().held) << t;

  Storage& lost = sets[0];
  size_t act0 = trimmed(kAct).size(), out0 = trimmed(kOut).size();
  lost.g = 1.0;
  EXPECT_EQ(lost.solve({1, 2, 3, 4, 5, 6}, false), (Reals{1, 2, 3, 4, 5, 6}));
  const std::vector<std::string> solve_msg = {
      "", "", "     Error return from LSOLVB because the held factors were given up"};
  EXPECT_EQ(trimmed_after(kAct, act0), solve_msg);
  EXPECT_EQ(trimmed_after(kOut, out0), solve_msg);
  // The replacement: its own solve first (refused the same way), then LSOLVC.
  out0 = trimmed(kOut).size() + solve_msg.size();
  EXPECT_EQ(lost.replace(2, {0, 1, 0, 0, 0, 1}), -7.0);
  EXPECT_EQ(trimmed_after(kOut, out0), (std::vector<std::string>{"", "", "     The held factors were given up",
                                           "", "", "     Error return from LSOLVC because of this."}));
  // The next reset brings them back into the caller's arrays.
  ASSERT_TRUE(lost.reset());
  EXPECT_EQ(lost.replace(1, {1, 1, 1, 1, 1, 1}), 1.0);
}

TEST_F(La05UpdateMessages, TwentyCompressionsInOneReplacementAndNoMore) {
  // Long rows in storage with little room: every row that the new column
  // reaches has to move to the end of the row file, and each move needs a
  // compression.  With 207 free positions the replacement goes through after
  // 20 compressions; with 200 it needs a 21st, which is refused although the
  // entries would fit.
  const int64_t n = 60;
  Storage s(n, 20000);
  ASSERT_TRUE(s.reset());
  Dense e = Dense::identity(n);
  for (int64_t j = 1; j <= 50; ++j) {
    Reals c(n, 0.0);
    for (int64_t i = j; i <= n; ++i) c[i - 1] = 1.0;
    c[j - 1] = 4.0;
    s.g = 1.0;
    ASSERT_GE(s.replace(j, c), 0.0) << j;
    e.set_column(j, c);
  }
  Reals last(n, 1.0);
  last[n - 1] = 7.0;
  e.set_column(n, last);

  Storage roomy = s.packed_copy(s.state.LENU + s.state.LENL + 207);
  int64_t ncp = roomy.state.NCP;
  EXPECT_GE(roomy.replace(n, last), 0.0);
  EXPECT_EQ(roomy.state.NCP - ncp, 20);
  la05_test::expect_consistent(roomy, "after 20 compressions");
  la05_test::expect_solves(roomy, e, "after 20 compressions");
  EXPECT_TRUE(trimmed(kOut).empty());

  const la05_test::NoGrowth no_growth;  // the refusal stands only without growing
  Storage tight = s.packed_copy(s.state.LENU + s.state.LENL + 200);
  ncp = tight.state.NCP;
  EXPECT_EQ(tight.replace(n, last), -7.0);
  EXPECT_EQ(tight.state.NCP - ncp, 20);
  EXPECT_LT(roomy.state.LENU + roomy.state.LENL, tight.ia);  // the result would fit
  EXPECT_EQ(trimmed(kOut), (std::vector<std::string>{"", "", "     IA is too small", "", "",
                                                     "     Error return from LSOLVC because of this."}));
}

}  // namespace
