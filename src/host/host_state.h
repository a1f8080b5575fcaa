// The values the host interface keeps between calls, in one struct with one
// reset.  Everything else that lasts between calls lives in the data blocks
// of src/common.
#ifndef QOR_HOST_HOST_STATE_H
#define QOR_HOST_HOST_STATE_H

namespace qor::host {

struct HostState {
  bool initialised = false;  // QOR_ZVKINIT has run in this process
};

// The one instance, in its state at load until a routine changes it.
HostState& host_state() noexcept;

// Put every value back to its state at load, as in a fresh process (tests).
void reset_host_state() noexcept;

}  // namespace qor::host

#endif
