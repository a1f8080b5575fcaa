// The vocabulary of the keyword settings files (qor.ini and the keyword
// problem-parameter file): one row per keyword, tried in order, the first
// row whose match words agree with a line's key words taking the line.
//
// A row says which key words it needs (prefixes by key-word position), how
// the value text becomes a value, which option word an unqualified line sets
// and which per-case slot goes with it, what a case-qualified line does, and
// whether a handler of its own takes the line instead.
//
// The row is also the one record of its option: the start value that
// QOR_SETDEF gives the word and the range that QOR_PARCHK holds it to are
// stated there and nowhere else (keyword_table.h holds the rows), and so are
// the keyword's written form and meaning from which the settings reference
// docs/settings.md is made.
#ifndef QOR_SETTINGS_SETTINGS_KEYWORDS_H
#define QOR_SETTINGS_SETTINGS_KEYWORDS_H

#include <cstdint>
#include <span>
#include <string_view>

#include "common/data_blocks.h"
#include "settings/settings_state.h"

namespace qor::settings {

// Number of key words a keyword line delivers, and their width.
inline constexpr int64_t kKeyWords = 5;
inline constexpr int64_t kKeyWordLen = 4;

// Prefixes that the key words at positions 1..4 must begin with; a null
// prefix is not compared.
struct Pattern {
  const char* word[4] = {nullptr, nullptr, nullptr, nullptr};
};

enum class ValueKind : uint8_t {
  None,       // the value is not looked at
  Int,        // leading integer; a value without digits is an error
  IntAbs,     // Int, absolute value
  IntNonNeg,  // Int, a negative value gives 0
  Real,       // leading real (E or D exponent); a value without digits is an error
  Words,      // first word list entry whose prefix begins the value text
  Text        // the value columns as they stand, left-trimmed
};

// What a line with a case qualifier does.
enum class Qualified : uint8_t {
  Slot,       // sets the slot of the qualifier's case column only
  SetWord,    // sets the process-wide word as an unqualified line does
  Ignore,     // the line is ignored
  CheckOnly,  // the value is checked (and reported when bad), nothing stored
  PerCase     // the target is a 4-element per-case array: sets its element
};

// The sizing copy raised with a Hessian-update count.
enum class Sizing : uint8_t { None, MP, KM };

// Rows whose lines a handler of their own takes.
enum class Handler : uint8_t {
  None,
  SolutionMode,       // whole-value match, three words and three slots
  ObsoleteWorkSpace,  // information box, nothing set
  InactiveModels,     // unit list, mark "*"
  ActiveModels        // unit list, mark blank
};

struct WordCode {
  const char* prefix;
  double code;
};

// Where a value goes: an integer word, a real word, a text word, or (for a
// PerCase row) one of the reader's per-case line-search arrays.  `kind` says
// which member holds it.
struct Target {
  enum class Kind : uint8_t { None, Int, Real, Text, PerCase };
  Kind kind = Kind::None;
  int64_t* i = nullptr;
  double* r = nullptr;
  char* t = nullptr;
  int64_t tlen = 0;
  int64_t (LineSearchArrays::*per_case)[kCases] = nullptr;

  constexpr bool is_int() const { return kind == Kind::Int; }
  constexpr bool is_real() const { return kind == Kind::Real; }
  constexpr bool is_word() const { return is_int() || is_real() || kind == Kind::Text; }
  // The word, for comparing rows (null for a per-case array or no target).
  constexpr const void* word() const {
    switch (kind) {
      case Kind::Int: return i;
      case Kind::Real: return r;
      case Kind::Text: return t;
      default: return nullptr;
    }
  }
};

// Where the start value of an option comes from.
enum class StartKind : uint8_t {
  None,      // this row states none: another row of its word does, or the word has none
  Setdef,    // QOR_SETDEF gives the word `value`
  LoadZero,  // the word keeps the zero of load time; QOR_SETDEF leaves it alone
  Reader     // every column of the reader's per-case array starts at `value`
};
struct Start {
  StartKind kind = StartKind::None;
  double value = 0.0;
};

// The range that QOR_PARCHK holds an option to; a value outside it is reset
// to the start value.
enum class Range : uint8_t {
  Any,
  NotNegative,  // below 0 is corrected (NaN is not)
  Positive      // not above 0 is corrected (NaN too)
};

struct Keyword {
  int16_t no = 0;                 // place in the order of the tests
  Pattern match[2] = {};          // the line agrees with either pattern
  bool third_blank = false;       // the third key word must be blank
  ValueKind kind = ValueKind::None;
  std::span<const WordCode> words = {};
  double else_code = 0.0;         // word list: code of any other text
  bool else_error = false;        // word list: any other text is an error
  Target target = {};
  int8_t slot = -1;               // Dk for a real target, Qk for an integer one; -1 none
  Qualified qualified = Qualified::SetWord;
  Sizing sizing = Sizing::None;
  Handler handler = Handler::None;
  Start start = {};
  Range range = Range::Any;
  std::string_view name = {};     // the option's name in the messages of the checks
  // The settings reference (docs/settings.md, made from these rows): the
  // keyword as a file writes it, its words beginning with the compared
  // prefixes, and what the option does.
  std::string_view title = {};
  std::string_view meaning = {};

  constexpr Keyword with(Qualified q) const {
    Keyword k = *this;
    k.qualified = q;
    return k;
  }
  constexpr Keyword with(Sizing s) const {
    Keyword k = *this;
    k.sizing = s;
    return k;
  }
  constexpr Keyword or_match(Pattern p) const {
    Keyword k = *this;
    k.match[1] = p;
    return k;
  }
  constexpr Keyword third_word_blank() const {
    Keyword k = *this;
    k.third_blank = true;
    return k;
  }
  // The start value QOR_SETDEF gives the word.
  constexpr Keyword starts(double v) const {
    Keyword k = *this;
    k.start = {StartKind::Setdef, v};
    return k;
  }
  // The word keeps the zero of load time.
  constexpr Keyword starts_at_load_zero() const {
    Keyword k = *this;
    k.start = {StartKind::LoadZero, 0.0};
    return k;
  }
  // The reader's per-case array starts at v in every column.
  constexpr Keyword reader_starts(double v) const {
    Keyword k = *this;
    k.start = {StartKind::Reader, v};
    return k;
  }
  // The keyword's written form and meaning, for the settings reference.
  constexpr Keyword doc(std::string_view written, std::string_view what) const {
    Keyword k = *this;
    k.title = written;
    k.meaning = what;
    return k;
  }
  // The range the checks hold the option to, and its name in their messages.
  constexpr Keyword held_to(Range r, std::string_view option_name) const {
    Keyword k = *this;
    k.range = r;
    k.name = option_name;
    return k;
  }
};

// The table in the order of the tests.
std::span<const Keyword> keyword_table();

// The first row that agrees with the key words, or null.
const Keyword* find_keyword(const char (&keyw)[kKeyWords][kKeyWordLen]);

// The row that states the start value of the option held in `word` (an
// integer, real or text word of a block), or null when no row does.
const Keyword* option_row(const void* word);

}  // namespace qor::settings

#endif
