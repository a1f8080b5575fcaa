// The option strings of the file layer: "STATUS=OLD, READONLY",
// "ACCESS=APPEND,STATUS=OLD", "STATUS=DELETE".
//
// for_each_option walks the fields of an option string and hands each one
// over with its keyword (upper case, first word of the key) and its raw
// value; the keyword table holds every keyword with its accepted values, the
// code of a bad value and the text that reports it.
#ifndef QOR_RUNTIME_OPTION_FIELDS_H
#define QOR_RUNTIME_OPTION_FIELDS_H

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/ftext.h"

namespace qor {

// Width of a keyword and of a value as the layer keeps them.
inline constexpr int64_t kOptionKeyLen = 24;
inline constexpr int64_t kOptionValueLen = 12;

struct OptionField {
  CText field;  // the field from its first visible character to its end
  FixedText<kOptionKeyLen> keyword;  // upper case; blank when the field has no key
  CText value;  // the text between value start and value end (empty when none)
  bool no_equals = false;  // the line parser found no "=" (it wrote its box)
};

// The parser that finds the parts of a field: the option-buffer form, in
// which a key alone is a field (QOR_OPEN), or the keyword-line form, which
// needs an equals sign (QOR_CLOSE).
enum class FieldForm { Buffer, Line };

// Calls act(field) for each field of opts in turn.  Reading stops when no
// visible character is left, at the end of the string, after a field not
// followed by a comma, and after a field without an equals sign in the line
// form.  Boxes of the parser itself (unbalanced apostrophes or parentheses,
// no equals sign) are written as the fields are read.
void for_each_option(CText opts, FieldForm form, void (*act)(void* ctx, const OptionField&),
                     void* ctx);
template <class F>
void for_each_option(CText opts, FieldForm form, F&& act) {
  using Fn = std::remove_reference_t<F>;
  for_each_option(
      opts, form, [](void* c, const OptionField& f) { (*static_cast<Fn*>(c))(f); },
      static_cast<void*>(&act));
}

enum class OptionWord { Form, Status, Access, CarriageControl, Recl, Readonly, CloseStatus };

struct OptionKeyword {
  std::string_view name;
  OptionWord word;
  int64_t code;                  // IERR of a bad value (0: no value is checked)
  std::string_view message;      // what a bad value is reported as
  std::string_view values[4];    // the accepted values; empty entries unused
};

// The keyword of QOR_OPEN (close false) or QOR_CLOSE (close true) named
// `keyword`, compared whole; nullptr for an unknown keyword.
const OptionKeyword* find_option(CText keyword, bool close);

// What an unknown keyword is reported as, and its code.
inline constexpr std::string_view kUnknownOption = "Invalid option specified: ";
inline constexpr int64_t kUnknownOptionCode = 100;

// The value of a field as the layer keeps it: left-trimmed and upper-cased
// in 12 characters.  `whole` tells whether it fitted (a longer value is
// never taken for a shorter one).
FixedText<kOptionValueLen> option_value(CText raw, bool* whole = nullptr);

// Whether value is one of the keyword's accepted values.
bool accepts(const OptionKeyword& k, CText value);

}  // namespace qor

#endif
