// The lookup of a keyword line's row, and of an option's row, in the
// settings keyword table (keyword_table.h), and the check that the rows,
// as the one record of their options, hold together.
#include "settings/settings_keywords.h"

#include <cstdint>
#include <cstring>

#include "settings/keyword_table.h"

namespace qor::settings {

namespace {

// The rows are well formed: a slot goes with an integer or real word, the
// reader's arrays start with their rows, a start value of an integer word is
// an integer, and a row with a range names its option for the messages,
// starts its word and starts it inside the range.  (That each row's slot
// feeds the row's own word, and that each option's start value is stated by
// one row only, compares addresses of different blocks, which is no
// constant expression in every build: the option table test checks it.)
constexpr bool rows_well_formed() {
  for (const Keyword& k : kKeywordTable) {
    const Target& t = k.target;
    if (k.slot >= 0 && !t.is_int() && !t.is_real()) return false;
    if ((t.kind == Target::Kind::PerCase) != (k.start.kind == StartKind::Reader)) return false;
    if (k.start.kind != StartKind::None && k.start.kind != StartKind::Reader && !t.is_word())
      return false;
    if (t.is_int() && k.start.value != static_cast<double>(static_cast<int64_t>(k.start.value)))
      return false;
    if (k.range == Range::Any) continue;
    if (k.name.empty() || !(t.is_int() || t.is_real())) return false;
    if (k.start.kind != StartKind::Setdef && k.start.kind != StartKind::LoadZero) return false;
    if (k.range == Range::NotNegative && k.start.value < 0.0) return false;
    if (k.range == Range::Positive && !(k.start.value > 0.0)) return false;
  }
  return true;
}
static_assert(rows_well_formed(), "a keyword row does not hold together");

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

const Keyword* option_row(const void* word) {
  if (word == nullptr) return nullptr;
  for (const Keyword& k : kKeywordTable)
    if (k.start.kind != StartKind::None && k.target.word() == word) return &k;
  return nullptr;
}

const Keyword* find_keyword(const char (&keyw)[kKeyWords][kKeyWordLen]) {
  for (const Keyword& k : kKeywordTable) {
    if (!agrees(k.match[0], keyw) && !agrees(k.match[1], keyw)) continue;
    if (k.third_blank && !is_blank(keyw[2])) continue;
    return &k;
  }
  return nullptr;
}

}  // namespace qor::settings
