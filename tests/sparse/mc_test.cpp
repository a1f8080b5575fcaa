// MC21AD (maximum transversal of a row-wise pattern), the transversal with
// the rows of one entry taken first (the analysis's), and MC20AD (grouping
// entries by key).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/sparse/btf.h"
#include "qor/sparse.h"

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

struct TransversalCase {
  const char* name;
  int64_t n;
  std::vector<std::vector<int64_t>> rows;  // column indices of each row
  int64_t numnz;
};

const TransversalCase kTransversal[] = {
    {"identity", 3, {{1}, {2}, {3}}, 3},
    {"permutation", 4, {{3}, {1}, {4}, {2}}, 4},
    {"needs augmenting paths", 4, {{1, 2}, {1}, {2, 3}, {3, 4}}, 4},
    {"long augmenting path", 5, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {1}}, 5},
    {"two rows on one column", 3, {{1}, {1}, {2, 3}}, 2},
    {"empty row", 3, {{1, 2}, {}, {2, 3}}, 2},
    {"empty column", 3, {{1}, {1, 3}, {3}}, 2},
    {"out-of-range index ignored", 2, {{0, 1}, {7, 2}}, 2},
    {"one", 1, {{1}}, 1},
};

// A case's rows in the row-wise form of the transversal.
struct RowPattern {
  std::vector<int64_t> icn, ip, lenr;
  explicit RowPattern(const TransversalCase& c) {
    for (const auto& r : c.rows) {
      ip.push_back(static_cast<int64_t>(icn.size()) + 1);
      lenr.push_back(static_cast<int64_t>(r.size()));
      icn.insert(icn.end(), r.begin(), r.end());
    }
    icn.push_back(0);  // a spare slot so that an empty pattern still has an address
  }
  int64_t licn() const { return static_cast<int64_t>(icn.size()) - 1; }
};

// The transversal with the rows of one entry taken first (the analysis's):
// the rows matched, colrow(j) the row of column j or 0.
int64_t singletons_first(int64_t n, const std::vector<int64_t>& icn, int64_t licn,
                         const std::vector<int64_t>& ip, const std::vector<int64_t>& lenr,
                         std::vector<int64_t>& colrow) {
  using qor::Vec;
  std::vector<int64_t> w(4 * n, -1);
  return qor::sparse::max_transversal(
      n, Vec<const int64_t>(icn.data()), licn, Vec<const int64_t>(ip.data()),
      Vec<const int64_t>(lenr.data()), Vec<int64_t>(colrow.data()), Vec<int64_t>(w.data()),
      Vec<int64_t>(w.data() + n), Vec<int64_t>(w.data() + 2 * n), Vec<int64_t>(w.data() + 3 * n),
      true);
}

}  // namespace

TEST(Mc21ad, TransversalTable) {
  for (const auto& c : kTransversal) {
    RowPattern pat(c);
    std::vector<int64_t>&icn = pat.icn, &ip = pat.ip, &lenr = pat.lenr;
    const std::vector<int64_t> icn0 = icn, ip0 = ip, lenr0 = lenr;
    int64_t licn = pat.licn(), numnz = -1;
    std::vector<int64_t> iperm(c.n, -1), iw(4 * c.n, -1);
    MC21AD(&c.n, icn.data(), &licn, ip.data(), lenr.data(), iperm.data(), &numnz, iw.data());
    EXPECT_EQ(numnz, c.numnz) << c.name;
    EXPECT_EQ(icn, icn0) << c.name;
    EXPECT_EQ(ip, ip0) << c.name;
    EXPECT_EQ(lenr, lenr0) << c.name;
    // IPERM is a permutation, and matched columns hold an entry of their row.
    std::vector<int> seen(c.n + 1, 0);
    int64_t on_entries = 0;
    for (int64_t j = 1; j <= c.n; ++j) {
      int64_t r = iperm[j - 1];
      ASSERT_TRUE(r >= 1 && r <= c.n) << c.name;
      ++seen[r];
      for (int64_t col : c.rows[r - 1]) on_entries += col == j;
    }
    for (int64_t r = 1; r <= c.n; ++r) EXPECT_EQ(seen[r], 1) << c.name;
    EXPECT_EQ(on_entries, c.numnz) << c.name;
  }
}

// The same maximum with the rows of one entry taken first; colrow(j) is 0
// for a column left unmatched.
TEST(Mc21ad, TransversalTableWithSingletonRowsFirst) {
  for (const auto& c : kTransversal) {
    const RowPattern pat(c);
    std::vector<int64_t> colrow(c.n, -1);
    const int64_t matched = singletons_first(c.n, pat.icn, pat.licn(), pat.ip, pat.lenr, colrow);
    EXPECT_EQ(matched, c.numnz) << c.name;
    std::vector<int> seen(c.n + 1, 0);
    int64_t on_entries = 0;
    for (int64_t j = 1; j <= c.n; ++j) {
      const int64_t r = colrow[j - 1];
      if (r == 0) continue;
      ASSERT_TRUE(r >= 1 && r <= c.n) << c.name;
      ++seen[r];
      for (int64_t col : c.rows[r - 1]) on_entries += col == j;
    }
    for (int64_t r = 1; r <= c.n; ++r) EXPECT_LE(seen[r], 1) << c.name;
    EXPECT_EQ(on_entries, c.numnz) << c.name;
  }
}

// Words of IP, LENR and LICN near the ends of the range clamp the rows to
// 1..LICN like any other (IP(i) + LENR(i) and LICN + 1 had overflowed).
// The pattern is two rows {1}, {2} with one word changed; both transversals.
TEST(Mc21ad, ExtremeRowWordsClampToThePattern) {
  struct Case {
    const char* name;
    int64_t ip1, len1, ip2, len2, licn;
    int64_t numnz;
  } cases[] = {
      {"row past the pattern", kMax, 1, 2, 1, 2, 1},
      {"row before the pattern", kMin, 1, 2, 1, 2, 1},
      {"row as long as a word can say", 1, kMax, 2, 1, 2, 2},
      {"both words at the top", 1, 1, kMax, kMax, 2, 1},
      {"LICN at the top", 1, 1, 2, 1, kMax, 2},
      {"LICN at the bottom", 1, 1, 2, 1, kMin, 0},
  };
  for (const auto& c : cases) {
    const int64_t n = 2;
    const std::vector<int64_t> icn = {1, 2}, ip = {c.ip1, c.ip2}, lenr = {c.len1, c.len2};
    std::vector<int64_t> iperm(n, -1), iw(4 * n, -1);
    int64_t numnz = -1;
    MC21AD(&n, icn.data(), &c.licn, ip.data(), lenr.data(), iperm.data(), &numnz, iw.data());
    EXPECT_EQ(numnz, c.numnz) << c.name;
    EXPECT_TRUE(iperm == (std::vector<int64_t>{1, 2}) || iperm == (std::vector<int64_t>{2, 1}))
        << c.name;
    std::vector<int64_t> colrow(n, -1);
    EXPECT_EQ(singletons_first(n, icn, c.licn, ip, lenr, colrow), c.numnz) << c.name;
  }
}

// Groups up to the largest word cannot be held: out of memory, nothing
// written (the group count had overflowed).
TEST(Mc20ad, GroupCountNoContainerHoldsIsOutOfMemory) {
  for (const int64_t nc : {kMax, kMax - 1, kMax - 2}) {
    const int64_t na = 2, disp = 0;
    std::vector<double> a = {1.0, 2.0};
    std::vector<int64_t> inum = {1, 2}, jnum = {2, 1}, jptr(2, -9);
    testing::internal::CaptureStderr();
    MC20AD(&nc, &na, a.data(), inum.data(), jptr.data(), jnum.data(), &disp);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "MC20AD: out of memory\n") << nc;
    EXPECT_EQ(a, (std::vector<double>{1.0, 2.0})) << nc;
    EXPECT_EQ(inum, (std::vector<int64_t>{1, 2})) << nc;
    EXPECT_EQ(jnum, (std::vector<int64_t>{2, 1})) << nc;
    EXPECT_EQ(jptr, (std::vector<int64_t>(2, -9))) << nc;
  }
}

TEST(Mc20ad, GroupsByKeyKeepingOrder) {
  struct Case {
    const char* name;
    int64_t nc, disp;
    std::vector<int64_t> keys;
    std::vector<int64_t> want_order;  // original positions in the new order
    std::vector<int64_t> want_ptr;
  } cases[] = {
      {"sorted already", 3, 0, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {"reverse with ties", 3, 0, {3, 1, 3, 2, 1}, {2, 5, 4, 1, 3}, {1, 3, 4}},
      {"empty group", 4, 0, {4, 1, 4}, {2, 1, 3}, {1, 2, 2, 2}},
      {"displaced keys", 2, 10, {12, 11}, {2, 1}, {1, 2}},
      {"key out of range last", 2, 0, {5, 2, 1}, {3, 2, 1}, {1, 2}},
      {"no entries", 2, 0, {}, {}, {1, 1}},
      // A key minus the displacement that does not fit a word is out of range.
      {"displacement that wraps", 2, kMin, {5, 1}, {1, 2}, {1, 1}},
      {"key that wraps", 2, 1, {kMin, 2}, {2, 1}, {1, 2}},
      {"key that wraps up", 2, -1, {kMax, 0}, {2, 1}, {1, 2}},
  };
  for (const auto& c : cases) {
    const int64_t na = static_cast<int64_t>(c.keys.size());
    std::vector<double> a(na + 1);
    std::vector<int64_t> inum(na + 1), jnum(c.keys), jptr(c.nc, -9);
    jnum.push_back(0);
    for (int64_t k = 0; k < na; ++k) {
      a[k] = 10.0 * (k + 1);
      inum[k] = k + 1;
    }
    MC20AD(&c.nc, &na, a.data(), inum.data(), jptr.data(), jnum.data(), &c.disp);
    for (int64_t k = 0; k < na; ++k) {
      EXPECT_EQ(inum[k], c.want_order[k]) << c.name;
      EXPECT_EQ(a[k], 10.0 * c.want_order[k]) << c.name;
      EXPECT_EQ(jnum[k], c.keys[c.want_order[k] - 1]) << c.name;
    }
    EXPECT_EQ(jptr, c.want_ptr) << c.name;
  }
}
