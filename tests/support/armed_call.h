// One call made with the k-th allocation from now failing (alloc_fail.h),
// and what it wrote to unit 20, the boundary guard's channel (standard
// error), for the out-of-memory tests of every layer.
//
//   const qor::test::Armed r = qor::test::run_armed(k, [&] { ENTRY(...); });
//   if (!r.fired) ...   // the call made fewer than k allocations
//   EXPECT_EQ(r.unit20, "ENTRY: out of memory\n");
//
// Allocate the call's arguments before: only the call runs armed.
#ifndef QOR_TESTS_SUPPORT_ARMED_CALL_H
#define QOR_TESTS_SUPPORT_ARMED_CALL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/alloc_fail.h"

namespace qor::test {

struct Armed {
  bool fired = false;   // the k-th allocation was reached and failed
  std::string unit20;   // what the call wrote to unit 20
};

template <class Call>
Armed run_armed(int64_t k, Call&& call) {
  Armed r;
  testing::internal::CaptureStderr();
  {
    FailAllocation fail(k);
    call();
    r.fired = fail.fired();
  }
  r.unit20 = testing::internal::GetCapturedStderr();
  return r;
}

}  // namespace qor::test

#endif
