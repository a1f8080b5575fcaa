// The state the settings layer keeps between calls, in one place: the
// keyword reader's first-read switch and its per-case line-search arrays,
// and the last hit of the unit lookup.  Everything else the settings keep
// lives in the declared option blocks (common/blk_options.h).
//
// The state starts with the process as the start values of the keyword
// table give it; reset_settings_state() puts it back there (tests).
#ifndef QOR_SETTINGS_SETTINGS_STATE_H
#define QOR_SETTINGS_SETTINGS_STATE_H

#include <cstdint>

#include "common/data_blocks.h"

namespace qor::settings {

// Per-case arrays of the line-search keywords, turned into slot JSTEP of
// every case column at the end of every read: the aggressive and the
// conservative iteration counts and the method (-1 conservative, 1
// aggressive, 0 normal) of each case column.
struct LineSearchArrays {
  int64_t aggitr[kCases];
  int64_t conitr[kCases];
  int64_t lsmeth[kCases];
};

// The unit lookup's last hit: the 32-character name and its position in
// the unit table (-1: nothing found yet, with a blank name).
struct UnitHit {
  static constexpr int64_t kNameLen = 32;
  char name[kNameLen];
  int64_t pos;
};

struct SettingsState {
  bool first_read;               // the next keyword read is the first of the process
  LineSearchArrays line_search;  // the reader's line-search arrays
  UnitHit last_unit;             // QOR_MDLIDX's remembered hit
};

SettingsState& settings_state() noexcept;

// The state as at the start of the process.
void reset_settings_state() noexcept;

}  // namespace qor::settings

#endif
