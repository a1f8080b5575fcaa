// The boundary guard of the exported entries.
//
// Every exported routine is noexcept: an exception that left one would end
// the host's process through std::terminate.  An entry that can allocate runs
// its body through guard(): when the body throws, the routine's own failure
// status is set by `fail`, one line naming the routine goes to the
// last-resort unit (20), and the entry returns normally.
//
//   extern "C" QOR_API void ROUTINE(..., int64_t* IERR) noexcept {
//     qor::guard("ROUTINE", [&] { routine_body(...); }, [&] { *IERR = kFailure; });
//   }
//
// Out of memory (std::bad_alloc, and std::length_error from a container
// asked for more than it can ever hold) is reported as such; anything else
// as an internal error.  `fail` must not allocate.  A body that must give
// back what it took on the way out (pool blocks, open units) does so through
// its own scope guards, since the unwinding runs them before `fail`.
#ifndef QOR_PLATFORM_BOUNDARY_H
#define QOR_PLATFORM_BOUNDARY_H

#include <new>
#include <stdexcept>

namespace qor {

// The line to unit 20: "ROUTINE: out of memory" or "ROUTINE: internal error".
void report_boundary_failure(const char* routine, bool out_of_memory) noexcept;

template <class Body, class Fail>
inline void guard(const char* routine, Body&& body, Fail&& fail) noexcept {
  try {
    body();
  } catch (const std::bad_alloc&) {
    fail();
    report_boundary_failure(routine, true);
  } catch (const std::length_error&) {
    fail();
    report_boundary_failure(routine, true);
  } catch (...) {
    fail();
    report_boundary_failure(routine, false);
  }
}

}  // namespace qor

#endif
