// The value of a named integer symbol, for callers inside the library: the
// C++ form of QOR_INT with the name's length taken from the name itself.
//
//   const int64_t unit = qor::symbol_value("MCD");
#ifndef QOR_RUNTIME_SYMBOL_VALUE_H
#define QOR_RUNTIME_SYMBOL_VALUE_H

#include <cstdint>
#include <string_view>

namespace qor {

// Value of the integer symbol `name` (QOR_INT: leading blanks skipped, case
// ignored, a name matches when it begins with the symbol), or -1 when no
// symbol has that name.
int64_t symbol_value(std::string_view name) noexcept;

}  // namespace qor

#endif
