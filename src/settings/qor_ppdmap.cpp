// QOR_PPDMAP: make one solution case current.  Its column of the per-case
// store is copied into the active option words (through the one slot map of
// case_slots.h) and the objective sense kept for the case is selected.
// Words without a slot keep whatever the sources set last.
#include <cstdint>

#include "common/data_blocks.h"
#include "qor/ppd.h"
#include "settings/case_slots.h"

extern "C" QOR_API void QOR_PPDMAP(const int64_t* ICASE) noexcept {  // in: case 0..3
  const int64_t icase = *ICASE;
  if (icase < 0 || icase >= qor::kCases) return;
  // RECONCILE (0) and PARAMETER (2) share one sense, OPTIMIZE and SIMULATE the other.
  QOR_QOROB1.IOBSNS = (icase % 2 == 0) ? QOR_QOROB1.OBSNS0 : QOR_QOROB1.OBSNS1;
  QORCAS.ICASE = icase;
  qor::settings::load_column_into_active(icase);
}
