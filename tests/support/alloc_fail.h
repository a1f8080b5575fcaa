// A test-only switch that makes the k-th allocation of the program fail.
//
// The test programs replace the global operator new and delete (every form,
// plain, array, aligned and nothrow) by versions that count the allocations
// while a FailAllocation is alive and throw std::bad_alloc (or return null
// for the nothrow forms) at the k-th one.  Allocations outside its lifetime
// are neither counted nor failed.
//
//   for (int64_t k = 1;; ++k) {
//     qor::test::FailAllocation fail(k);
//     call_the_entry(...);
//     if (!fail.fired()) break;          // the call needed fewer than k
//     ... check the failure status ...
//   }
#ifndef QOR_TESTS_SUPPORT_ALLOC_FAIL_H
#define QOR_TESTS_SUPPORT_ALLOC_FAIL_H

#include <cstdint>

namespace qor::test {

class FailAllocation {
 public:
  explicit FailAllocation(int64_t k);  // fail the k-th allocation from now (k >= 1)
  ~FailAllocation();
  FailAllocation(const FailAllocation&) = delete;
  FailAllocation& operator=(const FailAllocation&) = delete;

  bool fired() const;      // the k-th allocation was reached and failed
  int64_t counted() const; // allocations counted so far
};

}  // namespace qor::test

#endif
