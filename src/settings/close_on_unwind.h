// A unit that a settings file was opened on, closed when the routine that
// opened it ends by an exception, so that no half-read or half-written file
// stays connected.  The normal ways out disarm it and close the unit with
// their own status.
#ifndef QOR_SETTINGS_CLOSE_ON_UNWIND_H
#define QOR_SETTINGS_CLOSE_ON_UNWIND_H

#include <cstdint>

#include "platform/units.h"

namespace qor::settings {

class CloseOnUnwind {
 public:
  explicit CloseOnUnwind(int64_t unit) : unit_(unit) {}
  CloseOnUnwind(const CloseOnUnwind&) = delete;
  CloseOnUnwind& operator=(const CloseOnUnwind&) = delete;
  ~CloseOnUnwind() {
    if (armed_) io::close(unit_);
  }
  void disarm() { armed_ = false; }

 private:
  int64_t unit_;
  bool armed_ = true;
};

}  // namespace qor::settings

#endif
