// The two console exchanges of the operator messages, shared by the on-line
// and off-line forms: the hibernation notice with its wait for RETURN, and
// the wake-up notice with the operator's STATUS answer.
#ifndef QOR_HOST_ONLINE_CONSOLE_H
#define QOR_HOST_ONLINE_CONSOLE_H

#include <cstdint>

#include "platform/ftext.h"

namespace qor::host {

// " Begin hibernation." and " Press <RETURN> to continue." to STD, then one
// line read from the default input unit and ignored; the end of the input
// ends the wait as well.  The caller clears the console first.
void hibernate() noexcept;

// Two empty lines, " Finished cycle... Scheduler alerted." and the STATUS
// prompt to `channels`; then *istat read in free form from the default input
// unit.  An answer that is not an integer gives 0 (stop) and one line to
// `channels`; the end of the input stops the process (see read_status).
void wake_up(CText channels, int64_t* istat) noexcept;

}  // namespace qor::host

#endif
