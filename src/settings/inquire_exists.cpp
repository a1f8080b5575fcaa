// inquire_exists: QOR_INQUIRE's EXIST question for the settings layer.
#include "settings/inquire_exists.h"

#include <cstdint>

#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/files.h"

namespace qor::settings {

bool inquire_exists(int64_t unit, CText dir, CText name, CText ext, int64_t& ierr) {
  int64_t ival = 0;
  char cval[1] = {' '};
  const CText what = lit("EXIST");
  QOR_INQUIRE(&unit, dir.data(), name.data(), ext.data(), what.data(), cval, &ival, &ierr,
              dir.len(), name.len(), ext.len(), what.len(), 1);
  return is_true(ival);
}

}  // namespace qor::settings
