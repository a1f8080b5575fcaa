// The in-place permutation of solve results: X(i) := X(|ICOL(i)|) along the
// cycles, and an ICOL whose magnitudes are no permutation refused before
// anything moves (vectors sized exactly, so a stray index shows under the
// address sanitizer).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "qor/basis_solve.h"
#include "runtime/message_fixture.h"

namespace {

using Reals = std::vector<double>;
using Ints = std::vector<int64_t>;
using Lines = std::vector<std::string>;

class Colsrt : public qor_test::MessageChannels {
 protected:
  // Runs COLSRT on x = 10, 20, 30, ...; IERR starts at 7 (it is set only on
  // a failure).
  Reals run(const Ints& icol, int64_t& ierr) {
    const int64_t n = static_cast<int64_t>(icol.size());
    Reals x(icol.size());
    for (size_t i = 0; i < x.size(); ++i) x[i] = 10.0 * static_cast<double>(i + 1);
    Ints iperm(icol.size(), 99);
    ierr = 7;
    COLSRT(&n, iperm.data(), icol.data(), x.data(), &ierr);
    return x;
  }
};

TEST_F(Colsrt, PermutesAlongTheCycles) {
  struct Case {
    const char* name;
    Ints icol;
    Reals want;
  };
  const std::vector<Case> cases = {
      {"identity", {1, 2, 3, 4}, {10, 20, 30, 40}},
      {"one cycle of length N", {2, 3, 4, 1}, {20, 30, 40, 10}},
      {"one cycle, the other way", {4, 1, 2, 3}, {40, 10, 20, 30}},
      {"several cycles and a fixed point", {2, 1, 4, 5, 3, 6}, {20, 10, 40, 50, 30, 60}},
      {"signs are ignored", {-2, 1, -3}, {20, 10, 30}},
      {"order 1", {-1}, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t ierr = 0;
    EXPECT_EQ(run(c.icol, ierr), c.want);
    EXPECT_EQ(ierr, 7);
  }
  EXPECT_TRUE(records(kOut).empty());
}

TEST_F(Colsrt, OrderZeroDoesNothing) {
  int64_t ierr = 0;
  EXPECT_TRUE(run({}, ierr).empty());
  EXPECT_EQ(ierr, 7);
}

// Not a permutation: -145 at once, X untouched, the message on OUT.
TEST_F(Colsrt, RefusesWhatIsNoPermutation) {
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* name;
    Ints icol;
  };
  const std::vector<Case> cases = {
      {"repeated magnitude", {2, -2, 1}},
      {"repeated, the cycle closes elsewhere", {1, 3, 2, 3}},
      {"zero", {0, 1}},
      {"beyond N", {3, 1}},
      {"below -N", {2, -5}},
      {"most negative value", {kMin, 1}},
  };
  const Lines message = {
      pad(" Possible infinite loop in sorting routine."),
      pad(" The integer vector provided to this routine is not in an allowable form."),
      pad(" Please call Velmoraand report the error message."),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t ierr = 0;
    const Reals x = run(c.icol, ierr);
    EXPECT_EQ(ierr, -145);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(x[i], 10.0 * static_cast<double>(i + 1));
    EXPECT_EQ(records(kOut), message);
    EXPECT_TRUE(records(kStd).empty());
    EXPECT_TRUE(buffer_is_free());
    TearDown();  // fresh channel files for the next case
    SetUp();
  }
}

}  // namespace
