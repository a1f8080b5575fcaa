// A unit or plant name as the lookups by name compare it (QOR_MDLIDX's
// second try, QOR_PLTIDX): left-trimmed, upper-cased outside quotes and cut
// or blank-padded to the 32 characters of a table entry.
#ifndef QOR_SETTINGS_UNIT_NAME_KEY_H
#define QOR_SETTINGS_UNIT_NAME_KEY_H

#include <cstdint>

#include "platform/ftext.h"
#include "runtime/string_ops.h"

namespace qor::settings {

inline constexpr int64_t kUnitNameLen = 32;
using UnitKey = FixedText<kUnitNameLen>;

inline UnitKey normalised_unit_name(CText name) {
  UnitKey k;
  ltrim(k.view(), name);
  upper(k.view(), k.cview());
  return k;
}

}  // namespace qor::settings

#endif
