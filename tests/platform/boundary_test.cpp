// The boundary guard turns an exception into the routine's failure status
// and one line on unit 20; the allocation-failure switch fails exactly the
// k-th allocation.
#include "platform/boundary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/alloc_fail.h"

namespace {

TEST(BoundaryGuard, ExceptionsBecomeTheFailureStatus) {
  struct Case {
    const char* what;
    void (*body)();
    // The whole captured text less its newline, so a second line or a missing one fails the
    // comparison.
    const char* line;
  };
  const Case cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, "ROUTINE: out of memory"},
      {"length_error", [] { std::vector<double> v; v.resize(v.max_size() + 1); }, "ROUTINE: out of memory"},
      {"other", [] { throw std::runtime_error("x"); }, "ROUTINE: internal error"},
  };
  for (const Case& c : cases) {
    // Starts at 0, so -99 can come only from the failure handler.
    int64_t status = 0;
    testing::internal::CaptureStderr();
    qor::guard("ROUTINE", c.body, [&] { status = -99; });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, -99) << c.what;
    EXPECT_EQ(err, std::string(c.line) + "\n") << c.what;
  }
}

TEST(BoundaryGuard, NoExceptionLeavesTheStatusAlone) {
  int64_t status = 0;
  // Without this flag, a guard that never called its body would pass too.
  bool ran = false;
  qor::guard("ROUTINE", [&] { ran = true; }, [&] { status = -99; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(status, 0);
}

TEST(AllocationFailureSwitch, FailsExactlyTheKthAllocation) {
  // Direct calls of operator new: a new-expression may be elided.
  for (int64_t k = 1; k <= 3; ++k) {
    int64_t made = 0;
    bool fired = false;
    {
      // Armed only within this block, so the expectations below run after the switch is gone and
      // their own allocations cannot be hit.
      qor::test::FailAllocation fail(k);
      try {
        for (int i = 0; i < 5; ++i) {
          ::operator delete(::operator new(16));
          // Reached only when the allocation succeeded: with k = 2 the first pass makes it 1, the
          // second throws, and it stays at k - 1 = 1.
          ++made;
        }
      } catch (const std::bad_alloc&) {
      }
      fired = fail.fired();
    }
    EXPECT_TRUE(fired);
    EXPECT_EQ(made, k - 1);
  }
  // Starts true, so the false expected below must come from the switch.
  bool fired = true;
  {
    // The block requests memory twice, far short of the 1000th allocation.
    qor::test::FailAllocation never(1000);
    ::operator delete(::operator new(16));
    void* p = ::operator new(16, std::nothrow);
    ::operator delete(p);
    fired = never.fired();
  }
  EXPECT_FALSE(fired);
}

}  // namespace
