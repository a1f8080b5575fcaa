// The state the run-time layer keeps between calls, in one place: the values
// that routines look up at their first call and keep for the process, and
// the fixed moment of the tests.
//
// The state has constant initialisation and a trivial destructor, so it is
// valid from the first instruction of the process to its last, in static
// constructors and exit handlers alike.  reset_state() takes it back to how
// the process starts; tests that change a kept word call it so that the
// next call looks the word up again.
#ifndef QOR_RUNTIME_RUNTIME_STATE_H
#define QOR_RUNTIME_RUNTIME_STATE_H

#include <cstdint>

#include "runtime/clock.h"

namespace qor::runtime {

// The switches and channel units of the message writers, as the integer
// symbols give them.  QOR_WRITE looks them up at every call; QOR_WRITESZ
// keeps those of its first call, all but SCR.
struct WriterSettings {
  bool exe = false;    // EXE: under the host's executive
  int64_t zve = 0;     // ZVE: 0 progress lines end in CR in the history, else LF
  int64_t icmp = 0;    // ICMP: platform code
  int64_t scr = 0;     // SCR: screen switch
  int64_t std_unit = 0;
  int64_t err = 0;
  int64_t out = 0;
  int64_t act = 0;
  int64_t rpt = 0;
};

struct RuntimeState {
  // QORLUN clears the in-use flags of the scratch-unit pool (QORLUF) at its
  // first call.
  bool lun_pool_started = false;

  // QOR_CLRSCRN: the switch NOCL and the platform code of its first call.
  struct Screen {
    bool known = false;
    int64_t nocl = 0;
    int64_t icmp = 0;
  } screen;

  // QOR_CLOCK: the platform code of its first call, for the time of day.
  struct Clock {
    bool known = false;
    int64_t icmp = 0;
  } clock;

  // SYSSET: the platform code it read.
  int64_t sysset_icmp = 0;

  // QOR_WRITESZ: the settings of its first call.
  struct SizedWriter {
    bool known = false;
    WriterSettings settings;
  } sized_writer;

  // Tests: while `set`, clock::now() returns `moment` (clock::set_fixed_now).
  struct FixedNow {
    bool set = false;
    clock::Now moment;
  } fixed_now;
};

RuntimeState& state() noexcept;

// Back to the state at the start of the process: every kept value is looked
// up again at the next call, and clock::now() reads the system clock.
void reset_state() noexcept;

}  // namespace qor::runtime

#endif
