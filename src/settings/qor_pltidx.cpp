// QOR_PLTIDX: the unit range of a plant found by name.  The name is
// compared left-trimmed and upper-cased with the plant table, which only a
// host fills; a plant not found gives (-1, -1).  Nothing here allocates.
#include <algorithm>
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "qor/ppd.h"
#include "settings/unit_name_key.h"

namespace {

// Plants that may be searched: the count limited to the table.
int64_t plant_count() { return std::clamp<int64_t>(QORMDL.NPLANT, 0, qor::kMaxPlants); }

}  // namespace

extern "C" QOR_API void QOR_PLTIDX(const char* NAME, const int64_t* MODE,  // MODE: unused
                                   int64_t* IFIRST, int64_t* ILAST,        // out: unit range
                                   int64_t NAME_len) noexcept {
  (void)MODE;
  *IFIRST = 0;
  *ILAST = 0;
  const qor::settings::UnitKey key =
      qor::settings::normalised_unit_name(qor::CText(NAME, NAME_len));
  const int64_t n = plant_count();
  for (int64_t i = 1; i <= n; ++i) {
    if (qor::text_eq(qor::ctext_of(QORMDL.PLTNAM[i - 1]), key.cview())) {
      *IFIRST = QORMDL.PLTFST[i - 1];
      *ILAST = QORMDL.PLTLST[i - 1];
      return;
    }
  }
  *IFIRST = -1;
  *ILAST = -1;
}
