// Whether a file exists, asked through QOR_INQUIRE: the form the model-file
// inquiry and the problem-parameter driver share.
#ifndef QOR_SETTINGS_INQUIRE_EXISTS_H
#define QOR_SETTINGS_INQUIRE_EXISTS_H

#include <cstdint>

#include "platform/ftext.h"

namespace qor::settings {

// Whether the file DIR+NAME+EXT exists (QOR_INQUIRE "EXIST" on `unit`);
// the inquiry's status in ierr.
bool inquire_exists(int64_t unit, CText dir, CText name, CText ext, int64_t& ierr);

}  // namespace qor::settings

#endif
