// The settings layer's state between calls (settings_state.h), set at load
// from the start values of the keyword table.
#include "settings/settings_state.h"

#include "settings/keyword_table.h"

namespace qor::settings {

namespace {

constexpr SettingsState initial_state() {
  SettingsState s{};
  s.first_read = true;
  for (const Keyword& k : kKeywordTable) {
    if (k.target.per_case == nullptr) continue;
    int64_t(&column)[kCases] = s.line_search.*k.target.per_case;
    for (int64_t& v : column) v = static_cast<int64_t>(k.start.value);
  }
  for (char& c : s.last_unit.name) c = ' ';
  s.last_unit.pos = -1;
  return s;
}

constinit SettingsState g_state = initial_state();

}  // namespace

SettingsState& settings_state() noexcept { return g_state; }

void reset_settings_state() noexcept { g_state = initial_state(); }

}  // namespace qor::settings
