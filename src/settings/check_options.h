// The option checks of QOR_PARCHK in C++ form, for the callers inside the
// settings layer: an allocation failure while a box is written reaches the
// caller, which reports it with its own status.
#ifndef QOR_SETTINGS_CHECK_OPTIONS_H
#define QOR_SETTINGS_CHECK_OPTIONS_H

namespace qor::settings {

// Correct the option words as QOR_PARCHK does; `lrun` is true at the start
// of a solve (every rule), false after a problem-parameter file.
void check_options(bool lrun);

}  // namespace qor::settings

#endif
