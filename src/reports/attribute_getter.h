// The attribute getter's state and its view of the host: the host routines
// it reads through (the exported names unless a test puts its own in their
// place), the test that tells a host's definitions from the library's
// stopping versions, and the units resolved so far, forgotten at every fresh
// start.
#ifndef QOR_REPORTS_ATTRIBUTE_GETTER_H
#define QOR_REPORTS_ATTRIBUTE_GETTER_H

#include <cstdint>

#include "platform/ftext.h"
#include "qor/host_routines.h"

// The library's stopping versions under names of their own, hidden in the
// shared object: the address each resolves to is that of the library's code
// whichever definition the exported name took.
extern "C" {
int64_t qor_stopping_vnsrch(const int64_t*, const char*, const int64_t*, const int64_t*,
                            const int64_t*, int64_t) noexcept;
void qor_stopping_cwinfo(char*, const int64_t*, const int64_t*, int64_t) noexcept;
void qor_stopping_winfo(double*, const int64_t*, const int64_t*) noexcept;
void qor_stopping_iwinfo(int64_t*, const int64_t*, const int64_t*) noexcept;
}

namespace qor::reports {

// The host's name search and workspace readers as the getter calls them.
struct HostReaders {
  int64_t (*vnsrch)(const int64_t*, const char*, const int64_t*, const int64_t*, const int64_t*,
                    int64_t) noexcept = QOR_VNSRCH;
  void (*cwinfo)(char*, const int64_t*, const int64_t*, int64_t) noexcept = QOR_CWINFO;
  void (*winfo)(double*, const int64_t*, const int64_t*) noexcept = QOR_WINFO;
  void (*iwinfo)(int64_t*, const int64_t*, const int64_t*) noexcept = QOR_IWINFO;
};

// What the getter keeps between calls.
struct GetterState {
  HostReaders host;
  FixedText<32> modnam;   // the unit of the last reference
  FixedText<65> varnam;   // the variable of the last reference
  FixedText<32> lastok;   // the last unit resolved; blank: none
  int64_t first = 0;      // search range of that unit: first position,
  int64_t count = 0;      //   number of variables,
  int64_t prefix = 0;     //   prefix length,
  int64_t mode = 0;       //   search mode
  int64_t offset = 0;     // its variable offset
  bool single_unit_done = false;  // the single-unit set-up is made
};

GetterState& getter_state() noexcept;

// True when each of the four routines is a host's own definition, not the
// library's stopping version.
bool host_readers_linked() noexcept;

// Forget the units resolved and the single-unit set-up (a new problem);
// the host routines stay.
void forget_resolved_units() noexcept;

// Back to the state at the start of the process (tests).
void reset_getter_state() noexcept;

}  // namespace qor::reports

#endif
