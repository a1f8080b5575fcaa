// The lookup of a keyword line's row in the settings keyword table
// (keyword_table.h), and the checks that the rows, as the one record of
// their options, agree with the slot map and state each start value once.
#include "settings/settings_keywords.h"

#include <cstdint>
#include <cstring>

#include "settings/case_slots.h"
#include "settings/keyword_table.h"

namespace qor::settings {

namespace {

// The rows agree with the slot map: a row's slot feeds the row's own word.
constexpr bool rows_agree_with_slot_map() {
  for (const Keyword& k : kKeywordTable) {
    if (k.slot < 0) continue;
    if (k.target.r != nullptr ? kRealSlotMap[k.slot].word != k.target.r
                              : k.target.i == nullptr || kIntSlotMap[k.slot] != k.target.i)
      return false;
  }
  return true;
}
static_assert(rows_agree_with_slot_map(), "a keyword row's slot feeds another word");

// Each option's start value is stated once: by one row of its word, or, for
// the reader's per-case arrays, by the row of the array.
constexpr bool one_start_per_option() {
  for (const Keyword& k : kKeywordTable) {
    const bool per_case = k.target.per_case != nullptr;
    if (per_case != (k.start.kind == StartKind::Reader)) return false;
    if (k.start.kind == StartKind::None || per_case) continue;
    if (k.target.word() == nullptr || option_row(k.target.word()) != &k) return false;
    if (k.target.i != nullptr && k.start.value != static_cast<double>(
                                                      static_cast<int64_t>(k.start.value)))
      return false;
  }
  return true;
}
static_assert(one_start_per_option(), "an option's start value is stated twice or not by its row");

// A row with a range has a name for the messages, a start value of its
// word, and that start value lies in the range.
constexpr bool ranges_hold_their_start() {
  for (const Keyword& k : kKeywordTable) {
    if (k.range == Range::Any) continue;
    if (k.name == nullptr || k.target.word() == nullptr) return false;
    if (k.start.kind != StartKind::Setdef && k.start.kind != StartKind::LoadZero) return false;
    if (k.range == Range::NotNegative && k.start.value < 0.0) return false;
    if (k.range == Range::Positive && !(k.start.value > 0.0)) return false;
  }
  return true;
}
static_assert(ranges_hold_their_start(), "a checked option starts outside its range");

// The key word begins with the prefix.
bool begins_with(const char (&word)[kKeyWordLen], const char* prefix) {
  const size_t n = std::strlen(prefix);
  return n <= static_cast<size_t>(kKeyWordLen) && std::memcmp(word, prefix, n) == 0;
}

bool agrees(const Pattern& p, const char (&keyw)[kKeyWords][kKeyWordLen]) {
  if (p.word[0] == nullptr) return false;  // an unused second pattern
  for (int i = 0; i < 4; ++i)
    if (p.word[i] != nullptr && !begins_with(keyw[i], p.word[i])) return false;
  return true;
}

bool is_blank(const char (&word)[kKeyWordLen]) {
  for (char c : word)
    if (c != ' ') return false;
  return true;
}

}  // namespace

std::span<const Keyword> keyword_table() { return kKeywordTable; }

const Keyword* find_keyword(const char (&keyw)[kKeyWords][kKeyWordLen]) {
  for (const Keyword& k : kKeywordTable) {
    if (!agrees(k.match[0], keyw) && !agrees(k.match[1], keyw)) continue;
    if (k.third_blank && !is_blank(keyw[2])) continue;
    return &k;
  }
  return nullptr;
}

}  // namespace qor::settings
