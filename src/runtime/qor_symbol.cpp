// QOR_SYMBOL: copy a text and replace each reference %NAME% to a user symbol
// of the table QORSYM by the symbol's value.
//
// A reference is the text between two percent signs outside apostrophes with
// at least one character between them; its name is that text upper-cased and
// matches a stored name of the same visible length, looked up from the last
// symbol to the first (a redefinition wins).  An unknown reference is copied
// as written.  Two adjacent percent signs, a single one or none end the
// search: the rest of the text is copied as it stands.  Values are inserted
// as stored and not searched again.
//
// Nothing visible is ever dropped silently: a value that would end past the
// output raises NERR and writes the overflow box, and a copied stretch cut
// at the end of the output raises NERR without a box.  Out of memory (the
// box could not be composed): NERR raised as for the overflow, the output as
// far as it was written.
#include <algorithm>
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "runtime/file_layer.h"
#include "runtime/message.h"
#include "runtime/string_ops.h"

namespace {

using qor::CText;
using qor::Text;

// The output text and the position of its last character written.  The
// position counts everything that should have been written, so it tells how
// long the output would have to be.
struct Output {
  Text out;
  int64_t pos = 0;
  bool cut = false;  // visible characters were dropped at its end

  void copy(CText s) {
    out.sub(pos + 1, pos + s.len()) = s.sub(1, out.len() - pos);
    for (int64_t i = std::max<int64_t>(out.len() - pos, 0) + 1; i <= s.len(); ++i)
      if (!qor::is_blank_le32(s.ch(i))) cut = true;
    pos += s.len();
  }
};

// The value of the symbol named `name` (upper case), or false when none.
bool find_symbol(CText name, CText& value) {
  if (name.len() > qor::kSymNameLen) return false;
  const int64_t nsym = std::clamp<int64_t>(QORSYM.NSYM, 0, qor::kMaxSymbols);
  for (int64_t i = nsym; i >= 1; --i) {
    const CText stored(QORSYM.SYMNAM[i - 1], qor::kSymNameLen);
    if (qor::strlenb(stored) != name.len() || !qor::text_eq(stored.sub(1, name.len()), name))
      continue;
    const int64_t first = i == 1 ? 1 : QORSYM.ISYMND[i - 2] + 1;
    const int64_t last = QORSYM.ISYMND[i - 1];
    const CText all(QORSYM.SYMVAL, qor::kSymValLen);
    value = (first >= 1 && last <= qor::kSymValLen) ? all.sub(first, last) : CText();
    return true;
  }
  return false;
}

void overflow_box(CText strin, int64_t lin, int64_t out_len, int64_t needed) {
  qor::msg::Box box(qor::msg::kError, {.width = 57, .indent = 5, .text_indent = 0,
                                       .close_width = 53});
  box.text(" The substituted input string is longer than the length ");
  box.text(" of the output string.   The input string is ");
  qor::fmt::Line(box.line()).a(":").a(strin.sub(1, lin)).a(":");
  qor::fmt::Line(box.line()).a(" Output string length  : ").i(out_len, 6);
  qor::fmt::Line(box.line()).a(" Minimum string length : ").i(needed, 6);
  box.send("STD,OUT");
}

// `in` into `out` with its references replaced; 1 when something did not
// fit (the overflow box written for a value), else 0.
int64_t substitute(CText in, Text out) {
  Output o{out};
  o.out.blank();
  const int64_t lin = qor::strlenb(in);
  int64_t p = qor::nextc(in, 1);
  if (p == 0) return 0;

  while (p <= lin) {
    const int64_t k1 = qor::qindex(in.sub(p, lin), "%");
    const int64_t open = k1 > 0 ? p + k1 - 1 : 0;
    const int64_t k2 = open > 0 ? qor::qindex(in.sub(open + 1, lin), "%") : 0;
    if (k2 <= 1) {  // no reference left: the rest as it stands
      o.copy(in.sub(p, lin));
      break;
    }
    const int64_t close = open + k2;
    qor::FixedText<qor::kSymNameLen> name;
    CText value;
    const CText ref = in.sub(open + 1, close - 1);
    bool found = false;
    if (ref.len() <= qor::kSymNameLen) {
      qor::upper(name.view().sub(1, ref.len()), ref);
      found = find_symbol(name.cview().sub(1, ref.len()), value);
    }
    if (!found) {
      o.copy(in.sub(p, close));
    } else {
      o.copy(in.sub(p, open - 1));
      if (o.pos + value.len() > o.out.len()) {
        overflow_box(in, lin, o.out.len(), o.pos + value.len());
        return 1;
      }
      o.copy(value);
    }
    p = close + 1;
  }
  return o.cut ? 1 : 0;
}

}  // namespace

extern "C" QOR_API void QOR_SYMBOL(const char* STRIN,  // in: the text
                                   char* STROUT,       // out: the text with symbols replaced
                                   int64_t* NERR,      // in/out: raised when it does not fit
                                   int64_t STRIN_len, int64_t STROUT_len) noexcept {
  const int64_t counted = *NERR;
  qor::guard(
      "QOR_SYMBOL",
      [&] { *NERR = counted + substitute(CText(STRIN, STRIN_len), Text(STROUT, STROUT_len)); },
      [&] { *NERR = counted + 1; });
}
