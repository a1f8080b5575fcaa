// The console routines' rule at the end of the input: no operator is left to
// answer, so " End of input.  Program exit." goes to the console unit, every
// unit is flushed and closed, and the process ends with a non-zero status.
#ifndef QOR_RUNTIME_END_OF_INPUT_H
#define QOR_RUNTIME_END_OF_INPUT_H

#include <cstdint>

namespace qor {

[[noreturn]] void stop_at_end_of_input(int64_t console) noexcept;

}  // namespace qor

#endif
