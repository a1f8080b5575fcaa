// ZVKUOM_INQ_INFO_4A4: the unit-of-measure service of the host utility
// library.  A value in unit IUNIT of quantity IQTY is value * FACTOR + OFFSET
// in the quantity's base unit.
//
// The quantity and unit codes belong to the host, so our table (kept in the
// platform state) starts empty and every pair converts as itself (factor 1,
// offset 0, blank label); tests and a host that links only the library can
// fill in entries.  A factor is never 0, so a conversion can always be
// undone.
#include <cmath>
#include <cstdint>

#include "platform/ftext.h"
#include "platform/host_services.h"
#include "platform/platform_state.h"
#include "qor/hostutil.h"

namespace qor::host {

bool set_uom_entry(int64_t qty, int64_t unit, double factor, double offset, CText label) {
  if (factor == 0.0 || !std::isfinite(factor) || !std::isfinite(offset)) return false;
  Conversion& c = platform::state().uom[{qty, unit}];
  c.factor = factor;
  c.offset = offset;
  c.label = label;
  return true;
}

}  // namespace qor::host

extern "C" QOR_API void ZVKUOM_INQ_INFO_4A4(const int64_t* IQTY,   // in: quantity code
                                            const int64_t* IUNIT,  // in: unit code
                                            double* FACTOR,        // out
                                            double* OFFSET,        // out
                                            char* LABEL) noexcept {  // out: 32 characters
  static const qor::host::Conversion kIdentity;
  const qor::host::UomTable& table = qor::platform::state().uom;
  const auto it = table.find({*IQTY, *IUNIT});
  const qor::host::Conversion& c = (it != table.end()) ? it->second : kIdentity;
  *FACTOR = c.factor;
  *OFFSET = c.offset;
  qor::Text(LABEL, c.label.size()) = c.label.cview();
}
