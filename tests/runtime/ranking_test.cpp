// Ranking: the descending index sort and the top-N list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "qor/ranking.h"

namespace {

using Ints = std::vector<int64_t>;
using Reals = std::vector<double>;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The list comes in by value, so the caller's copy stays as it was for comparison. The error code
// starts at 99, so a 0 afterwards must have been written by the call.
Ints sorted(Ints ind, const Reals& key, int64_t n) {
  int64_t ierr = 99;
  QOR_SORT(&n, ind.data(), key.data(), &ierr);
  EXPECT_EQ(ierr, 0);
  return ind;
}

// A caller's top-N list.
struct TopN {
  // At least one element is allocated even for a size of 0 or less, and -7 marks what no call has
  // written. The other two vectors take their length from ids, so ids must be declared before
  // them.
  explicit TopN(int64_t size) : n(size), ids(size > 0 ? size : 1, -7), iptr(ids.size(), -7), vals(ids.size(), -7.0) {}
  // The count k is 1 for the first offer to a list and rises by one with each further offer; the
  // arrays carry the list from call to call.
  void offer(int64_t k, int64_t id, double val) {
    ierr = 99;
    QOR_SORTPOINT(&k, &id, &val, &n, ids.data(), iptr.data(), vals.data(), &ierr);
    EXPECT_EQ(ierr, 0);
  }
  int64_t n;
  Ints ids, iptr;
  Reals vals;
  int64_t ierr = 0;
};

}  // namespace

TEST(Sort, OrdersIndicesByFallingKeys) {
  // Index values are 1-based positions in key. In the second case index 3 has key 7 and index 1
  // has key 5, so 3 comes first; the 9 at index 2 is not in the list and plays no part.
  struct Case { Ints ind; Reals key; Ints want; } cases[] = {
      {{1, 2, 3}, {1, 3, 2}, {2, 3, 1}},
      {{1, 3}, {5, 9, 7}, {3, 1}},                        // a partial index list
      {{1, 2, 3, 4}, {-1, -1e300, 0, -0.5}, {3, 4, 1, 2}},
      {{1, 2, 3}, {2, 2, 2}, {1, 2, 3}},                  // equal keys never swap
      {{1, 2, 3}, {-std::numeric_limits<double>::infinity(), 0, std::numeric_limits<double>::infinity()}, {3, 2, 1}},
      {{1, 2, 3}, {kNaN, 1, 2}, {3, 2, 1}},               // a NaN sinks to the end
  };
  for (const auto& c : cases)
    EXPECT_EQ(sorted(c.ind, c.key, static_cast<int64_t>(c.ind.size())), c.want);
}

TEST(Sort, ShortListsStayAsTheyAre) {
  for (int64_t n : {1, 0, -3}) {
    const Ints ind = {2, 1};
    EXPECT_EQ(sorted(ind, {1, 5}, n), ind) << "N=" << n;
  }
}

// Random keys, with and without NaNs: the passes end, the result is a
// permutation, and the numbers fall with the NaNs after them.
TEST(Sort, RandomKeysGiveFallingOrder) {
  std::mt19937_64 rng(20240531);
  std::uniform_real_distribution<double> value(-100.0, 100.0);
  std::uniform_int_distribution<int> small(0, 5);
  for (int trial = 0; trial < 200; ++trial) {
    const int64_t n = 1 + trial % 37;
    Reals key(static_cast<size_t>(n));
    // Whole numbers from 0 to 5 force ties in lists longer than six.
    for (auto& k : key) k = trial % 3 == 0 ? small(rng) : value(rng);  // ties too
    if (trial % 2 == 1) key[rng() % key.size()] = kNaN;
    // These trials are odd as well, so they draw twice, perhaps the same position. Trial 37 has n
    // = 1, which leaves a NaN as the only key.
    if (trial % 4 == 1) key[rng() % key.size()] = kNaN;
    Ints ind(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) ind[i] = i + 1;
    std::shuffle(ind.begin(), ind.end(), rng);
    const Ints out = sorted(ind, key, n);

    // This check comes before the order check because the entries of out are then used as
    // subscripts into key.
    Ints perm = out;
    std::sort(perm.begin(), perm.end());
    for (int64_t i = 0; i < n; ++i) ASSERT_EQ(perm[i], i + 1) << "not a permutation";
    bool seen_nan = false;
    for (int64_t i = 0; i < n; ++i) {
      const double k = key[out[i] - 1];
      if (std::isnan(k)) {
        seen_nan = true;
        continue;
      }
      ASSERT_FALSE(seen_nan) << "a number after a NaN, trial " << trial;
      if (i > 0) {
        // No NaN has been seen by this point, so both sides are numbers; equal neighbours pass.
        ASSERT_GE(key[out[i - 1] - 1], k) << "trial " << trial << " position " << i + 1;
      }
    }
  }
}

TEST(SortPoint, KeepsTheLargestThree) {
  TopN top(3);
  const double offers[] = {5, 1, 4, 7, 4};
  // iptr lists 1-based slots from largest to smallest value. After the third offer {1, 3, 2} ranks
  // 5, 4, 1, so its last entry names slot 2, the one that 7 takes over.
  struct Step { Ints iptr; Ints ids; Reals vals; } want[] = {
      {{1, 2, 3}, {11, 0, 0}, {5, 0, 0}},   // not full: slot order, empty slots 0
      {{1, 2, 3}, {11, 12, 0}, {5, 1, 0}},
      {{1, 3, 2}, {11, 12, 13}, {5, 1, 4}}, // full: ranked
      {{2, 1, 3}, {11, 14, 13}, {5, 7, 4}}, // 7 replaces the slot of 1
      {{2, 1, 3}, {11, 14, 13}, {5, 7, 4}}, // 4 equals the smallest: not taken
  };
  for (int64_t k = 1; k <= 5; ++k) {
    top.offer(k, 10 + k, offers[k - 1]);
    const Step& w = want[k - 1];
    EXPECT_EQ(top.iptr, w.iptr) << "after offer " << k;
    EXPECT_EQ(top.ids, w.ids) << "after offer " << k;
    EXPECT_EQ(top.vals, w.vals) << "after offer " << k;
  }
  // A new list starts with K = 1.
  top.offer(1, 99, -2.0);
  // Nothing of the earlier 5, 7 and 4 remains: the unused slots are 0 again.
  EXPECT_EQ(top.iptr, (Ints{1, 2, 3}));
  EXPECT_EQ(top.ids, (Ints{99, 0, 0}));
  EXPECT_EQ(top.vals, (Reals{-2, 0, 0}));
}

TEST(SortPoint, NaNNeverHoldsAPlaceAgainstANumber) {
  TopN top(2);
  top.offer(1, 1, kNaN);
  top.offer(2, 2, 3.0);
  EXPECT_EQ(top.iptr, (Ints{2, 1}));
  top.offer(3, 3, -5.0);  // any number ranks above the NaN
  // The number goes into slot 1, which the NaN held as last in rank, so the ranking {2, 1} still
  // fits: 3 before -5.
  EXPECT_EQ(top.ids, (Ints{3, 2}));
  EXPECT_EQ(top.iptr, (Ints{2, 1}));
  top.offer(4, 4, kNaN);  // and a NaN does not displace a number
  EXPECT_EQ(top.ids, (Ints{3, 2}));
  EXPECT_EQ(top.vals, (Reals{-5, 3}));
}

TEST(SortPoint, OutOfRangeCountsChangeNothing) {
  struct Case { int64_t k, n; } cases[] = {{1, 0}, {3, 0}, {1, -2}, {0, 3}, {-1, 3}};
  for (const auto& c : cases) {
    TopN top(3);
    // Only the count passed to the routine changes; the arrays keep three elements, so a stray
    // write to one of them would show against the -7 marks.
    top.n = c.n;
    top.offer(c.k, 5, 8.0);
    EXPECT_EQ(top.ids, (Ints(3, -7))) << "K=" << c.k << " N=" << c.n;
    EXPECT_EQ(top.iptr, (Ints(3, -7))) << "K=" << c.k << " N=" << c.n;
    EXPECT_EQ(top.vals, (Reals(3, -7.0))) << "K=" << c.k << " N=" << c.n;
  }
}

TEST(SortPoint, ListOfOne) {
  TopN top(1);
  top.offer(1, 1, 2.0);
  // The list is already full after one offer, so 1 is turned away by 2, and 6 then replaces it.
  top.offer(2, 2, 1.0);
  top.offer(3, 3, 6.0);
  EXPECT_EQ(top.ids, (Ints{3}));
  EXPECT_EQ(top.vals, (Reals{6.0}));
  EXPECT_EQ(top.iptr, (Ints{1}));
}
