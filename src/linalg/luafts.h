// Internal services of the basis factorisation LUAFTS.
#ifndef QOR_LINALG_LUAFTS_H
#define QOR_LINALG_LUAFTS_H

namespace qor::linalg {

// Put the values LUAFTS keeps between calls (job word, rank, work-space
// figure, speed text) back to their state at load, as in a fresh process.
void reset_luafts_state() noexcept;

}  // namespace qor::linalg

#endif
