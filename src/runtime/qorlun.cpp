// QORLUN: the pool of the nine scratch units LUN1 to LUN9.
//
// MODE "G" hands out the unit of the lowest free slot (0 when all nine are in
// use); MODE "F" returns the unit in IUNIT to its slot and clears IUNIT, and
// leaves a unit that belongs to no slot alone.  Only the first character of
// MODE counts, in upper case; anything else does nothing.  The unit numbers
// are asked for at every call, so the pool follows the LUN symbols; the
// in-use flags (-1 in use, 0 free) live for the process in QORLUF, cleared
// at the first call.  No message.
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/symbols.h"
#include "runtime/runtime_state.h"

namespace {

constexpr int64_t kSlots = 9;
constexpr const char* kLunNames[kSlots] = {"LUN1", "LUN2", "LUN3", "LUN4", "LUN5",
                                           "LUN6", "LUN7", "LUN8", "LUN9"};

int64_t unit_of_slot(int64_t i) { return QOR_INT(kLunNames[i - 1], 4); }

}  // namespace

extern "C" QOR_API void QORLUN(const char* MODE,  // in: "G" get, "F" free
                               int64_t* IUNIT,    // in/out: the unit
                               int64_t MODE_len) noexcept {
  const qor::Vec<int64_t> in_use(QORLUF.LUNUSE);
  bool& started = qor::runtime::state().lun_pool_started;
  if (!started) {
    for (int64_t i = 1; i <= kSlots; ++i) in_use(i) = 0;
    started = true;
  }

  const char mode = qor::CText(MODE, MODE_len).ch(1);
  if (mode == 'G') {
    *IUNIT = 0;
    for (int64_t i = 1; i <= kSlots; ++i) {
      if (in_use(i) == 0) {
        in_use(i) = -1;
        *IUNIT = unit_of_slot(i);
        return;
      }
    }
  } else if (mode == 'F') {
    for (int64_t i = 1; i <= kSlots; ++i) {
      if (unit_of_slot(i) == *IUNIT) {
        in_use(i) = 0;
        *IUNIT = 0;
        return;
      }
    }
  }
}
