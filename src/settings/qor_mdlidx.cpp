// QOR_MDLIDX: a unit of the unit table found by name.
//
// The name is compared as written (case counts, leading blanks kept) and
// then, when that finds nothing, left-trimmed and upper-cased.  The last hit
// is remembered for the process (settings_state.h); the remembered position
// is used again only while it still lies in the current table and still
// holds the same name, so a new unit table never answers with a unit of the
// old one.  Nothing here allocates.
#include <algorithm>
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "qor/ppd.h"
#include "runtime/string_ops.h"
#include "settings/settings_state.h"
#include "settings/unit_name_key.h"

namespace {

using Key = qor::settings::UnitKey;
using qor::settings::normalised_unit_name;
using qor::settings::settings_state;
using qor::settings::UnitHit;
static_assert(UnitHit::kNameLen == qor::settings::kUnitNameLen);

// The remembered last hit (settings_state.h).
qor::CText last_name() { return qor::ctext_of(settings_state().last_unit.name); }

// Units that may be searched: the count limited to the table.
int64_t unit_count() { return std::clamp<int64_t>(QORMDL.NMOD, 0, qor::NU); }

qor::CText unit_name(int64_t i) { return qor::ctext_of(QORMDL.UNAME[i - 1]); }

// First position whose unit name equals key; remembers a hit.  0 when none.
int64_t search_units(const Key& key) {
  const int64_t n = unit_count();
  for (int64_t i = 1; i <= n; ++i) {
    if (qor::text_eq(unit_name(i), key.cview())) {
      UnitHit& hit = settings_state().last_unit;
      qor::text_of(hit.name) = key.cview();
      hit.pos = i;
      return i;
    }
  }
  return 0;
}

int64_t answer(int64_t pos, int64_t mode) {
  if (pos < 1) return -1;
  return mode == 1 ? pos : QORMDL.MODIDX[pos - 1];
}

}  // namespace

extern "C" QOR_API int64_t QOR_MDLIDX(const char* NAME, const int64_t* MODE,
                                      int64_t NAME_len) noexcept {
  const qor::CText name(NAME, NAME_len);
  const int64_t mode = *MODE;

  // The first L characters of NAME, L its visible length, as a 32-character key.
  const Key key(name.sub(1, qor::strlen(name)));

  const int64_t last_pos = settings_state().last_unit.pos;
  if (qor::text_eq(key.cview(), last_name())) {
    if (last_pos == -1) return -1;  // the blank start name: nothing found yet
    if (last_pos <= unit_count() && qor::text_eq(unit_name(last_pos), key.cview()))
      return answer(last_pos, mode);
  }
  int64_t pos = search_units(key);
  if (pos == 0) pos = search_units(normalised_unit_name(name));
  return answer(pos, mode);
}
