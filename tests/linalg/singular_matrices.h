// Singular matrices of the dependency-analysis tests, shared with the test
// that compares its rank with the sparse LU's: small dense matrices with
// their rank and their dependent groups, and a larger sparse one with
// planted relations.
#ifndef QOR_TESTS_LINALG_SINGULAR_MATRICES_H
#define QOR_TESTS_LINALG_SINGULAR_MATRICES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace singular_test {

using Dense = std::vector<std::vector<double>>;  // dense[i][j], 0-based
using Groups = std::vector<std::vector<int64_t>>;

struct Case {
  const char* name;
  Dense a;
  int64_t rank;              // the true rank, passed as NRANK
  Groups col_groups;         // expected exactly when not empty
  Groups row_groups;
};

inline const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"rank deficiency 1: column 3 = column 1 + column 2",
       {{1, 0, 1}, {0, 1, 1}, {1, 1, 2}}, 2, {{1, 2, 3}}, {{1, 2, 3}}},
      {"two independent groups beside an identity",
       {{1, 2, 0, 0, 0, 0}, {2, 4, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0},
        {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 3, 3}, {0, 0, 0, 0, 1, 1}},
       4, {{1, 2}, {5, 6}}, {{1, 2}, {5, 6}}},
      {"duplicate rows 1 and 3",
       {{1, 2, 0, 0}, {0, 1, 3, 0}, {1, 2, 0, 0}, {0, 0, 1, 1}}, 3, {{1, 2, 3, 4}}, {{1, 3}}},
      {"a zero row and a zero column",
       {{1, 0, 2}, {0, 0, 0}, {3, 0, 4}}, 2, {{2}}, {{2}}},
      {"three equal rows: two deficient rows merge into one group",
       {{1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}}, 2, {{1, 2}, {3, 4}},
       {{1, 2, 3}}},
      {"entries of very different scale",
       {{1e3, 2e3, 0}, {1e-3, 2e-3, 0}, {0, 0, 5e-4}}, 2, {{1, 2}}, {{1, 2}}},
      {"rank 1 of order 4", {{1, 2, 3, 4}, {2, 4, 6, 8}, {-1, -2, -3, -4}, {3, 6, 9, 12}}, 1,
       {{1, 2, 3, 4}}, {{1, 2, 3, 4}}},
      {"the zero matrix", {{0, 0}, {0, 0}}, 0, {{1}, {2}}, {{1}, {2}}},
      {"nonsingular", {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}}, 3, {}, {}},
      {"a chain of equations dependent through many others",
       {{1, -1, 0, 0, 0}, {0, 1, -1, 0, 0}, {0, 0, 1, -1, 0}, {0, 0, 0, 1, -1},
        {-1, 0, 0, 0, 1}},
       4, {{1, 2, 3, 4, 5}}, {{1, 2, 3, 4, 5}}},
  };
  return c;
}

// A sparse matrix of order 300 with a planted row relation (row 150 = row 10
// + 2 row 200) and a planted column relation (column 77 = column 5 - column
// 250).  The two are the left and the right side of its one deficiency: its
// rank is 299.
inline Dense planted_relations() {
  const size_t n = 300;
  Dense a(n, std::vector<double>(n, 0.0));
  for (size_t i = 0; i < n; ++i) {
    a[i][i] = 4.0 + static_cast<double>(i % 7);
    if (i + 1 < n) a[i][i + 1] = -1.0;
    if (i >= 3) a[i][i - 3] = 0.5;
    a[i][(i * 37) % n] += 0.25;
  }
  for (size_t j = 0; j < n; ++j) a[149][j] = a[9][j] + 2.0 * a[199][j];
  for (size_t i = 0; i < n; ++i) a[i][76] = a[i][4] - a[i][249];
  return a;
}

}  // namespace singular_test

#endif
