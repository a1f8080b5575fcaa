// symbol_value: QOR_INT for C++ callers, the name passed with its own length.
#include "runtime/symbol_value.h"

#include <cstdint>
#include <string_view>

#include "qor/symbols.h"

namespace qor {

int64_t symbol_value(std::string_view name) noexcept {
  return QOR_INT(name.data(), static_cast<int64_t>(name.size()));
}

}  // namespace qor
