// parse_field: locate the parts of one field of a keyword line or of an
// option buffer, and field_entry, the step that the exported parsers
// QOR_PARSEDB and QOR_PARSEBF share.
//
//   key [ ( qualifier ) ] = value ,
//
// The keyword form finds the first equals sign outside apostrophes and then
// the end of the field at the next comma outside apostrophes after it; the
// option form finds the field end first, and a field without an equals sign
// is a key alone.  The value runs from the column after the equals sign to
// the field end, untrimmed, unless it holds an apostrophe: then it is the
// text between that apostrophe and the next.  Errors (no equals sign in the
// keyword form, unbalanced parentheses in the key, an apostrophe that is not
// closed) raise nerr and write a box.
//
// A ")" that opens the key with no "(" before it counts as empty
// parentheses: no box, and an empty key (keye = ifs - 1).
#include "runtime/parse_field.h"

#include <algorithm>
#include <cstdint>

#include "common/field_parse.h"
#include "platform/boundary.h"
#include "platform/ftext.h"
#include "runtime/parse_box.h"
#include "runtime/string_ops.h"

namespace qor::parse {

namespace {

// Last column before the first comma outside apostrophes in line(from:lend),
// or lend.
int64_t before_comma(CText line, int64_t from, int64_t lend) {
  const int64_t k = qindex(line.sub(from, lend), ",");
  return k > 0 ? from + k - 2 : lend;
}

}  // namespace

Field parse_field(CText line, int64_t lend, int64_t ifs, int64_t nline, int64_t& nerr,
                  Mode mode) {
  Field f;
  lend = std::min(lend, line.len());
  ifs = std::max<int64_t>(ifs, 1);

  int64_t eq = 0;
  if (mode == Mode::Option) {
    f.ife = before_comma(line, ifs, lend);
    const int64_t k = qindex(line.sub(ifs, f.ife), "=");
    if (k == 0) {
      f.keye = f.ife;
      return f;
    }
    eq = ifs + k - 1;
    f.ivs = eq + 1;
  } else {
    const int64_t k = qindex(line.sub(ifs, lend), "=");
    if (k == 0) {
      ++nerr;
      field_box(kNoEqualSign, nline, line.sub(ifs, lend));
      return f;
    }
    eq = ifs + k - 1;
    f.ivs = eq + 1;
    f.ife = before_comma(line, f.ivs, lend);
  }

  // Key and qualifier; p and q count from ifs.
  const CText head = line.sub(ifs, eq);
  const int64_t p = qindex(head, "(");
  const int64_t q = qindex(head, ")");
  if (p > 0 && q > p + 1) {
    f.iqs = ifs + p;
    f.iqe = ifs + q - 2;
    f.keye = f.iqs - 2;
  } else if (q == p + 1) {
    f.keye = std::max(ifs + p - 2, ifs - 1);
  } else {
    f.keye = eq - 1;
    if (p != q) {
      ++nerr;
      field_box(kUnbalancedParentheses, nline, line.sub(ifs, f.ife));
      return f;
    }
  }

  // The value, between apostrophes when it holds one.
  const int64_t a = find_char(line.sub(f.ivs, f.ife), '\'');
  if (a == 0) {
    f.ive = f.ife;
    return f;
  }
  f.ivs += a;
  const int64_t b = find_char(line.sub(f.ivs, f.ife), '\'');
  if (b == 0) {
    ++nerr;
    field_box(kUnbalancedApostrophes, nline, line.sub(ifs, f.ife));
    return f;
  }
  f.ive = f.ivs + b - 2;
  return f;
}

void field_entry(const char* routine, CText line, int64_t lend, int64_t ifs, int64_t nline,
                 Mode mode, int64_t* nerr, const FieldColumns& out) noexcept {
  const auto store = [&](const Field& f) {
    *out.keye = f.keye;
    *out.iqs = f.iqs;
    *out.iqe = f.iqe;
    *out.ivs = f.ivs;
    *out.ive = f.ive;
    *out.ife = f.ife;
  };
  const int64_t counted = *nerr;
  guard(
      routine,
      [&] {
        int64_t n = counted;
        const Field f = parse_field(line, lend, ifs, nline, n, mode);
        store(f);
        *nerr = n;
      },
      [&] {
        Field none;
        none.keye = std::max<int64_t>(ifs, 1) - 1;
        store(none);
        *nerr = counted + 1;
      });
}

}  // namespace qor::parse
