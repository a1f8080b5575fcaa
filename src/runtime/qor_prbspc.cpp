// QOR_PRBSPC: type letters of a variable to their display text and back.
//
// Letters to text: the first row of the table whose letters match gives the
// short text (MVDV 2 or 3) or the long text (MVDV 1); any other MVDV leaves
// TEXT alone.  A pair that matches no row gives a one-line message.
// Text to letters: the long form (":" in column 4) is read letter by letter
// without a message; otherwise the first characters of the left-trimmed,
// upper-cased text decide, and a text that matches nothing gives the
// illegal-text box.
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/vartype.h"
#include "qor/strings.h"
#include "runtime/message.h"

namespace {

using qor::CText;
using qor::Text;

enum class Second { Any, Same, Other };  // the second letter against the first

struct Spec {
  char prb;
  Second spc;
  const char* short_text;  // 5 characters
  const char* long_text;   // 7 characters
};

// In the order of the comparisons.
constexpr Spec kSpecs[] = {
    {'N', Second::Any, "Const", "Nei:   "},   {'P', Second::Other, "Param", "Par:   "},
    {'O', Second::Other, " Meas", "Opt:   "},  {'B', Second::Other, " Calc", "Bth:   "},
    {'P', Second::Same, "Recon", "Par: P "},   {'O', Second::Same, "Optim", "Opt: O "},
    {'B', Second::Same, "  Dec", "Bth: B "},
};

const Spec* find_spec(char prb, char spc) {
  for (const Spec& s : kSpecs) {
    if (s.prb != prb) continue;
    if (s.spc == Second::Any || (s.spc == Second::Same) == (spc == prb)) return &s;
  }
  return nullptr;
}

// Letters of the long form.  First letter: N, P, O or B in either case.
// Second: O, P, B in either case or a blank.  Anything else: no letter.
char first_letter(char c) {
  switch (c) {
    case 'N': case 'n': return 'N';
    case 'P': case 'p': return 'P';
    case 'O': case 'o': return 'O';
    case 'B': case 'b': return 'B';
    default: return 0;
  }
}
char second_letter(char c) {
  switch (c) {
    case 'O': case 'o': return 'O';
    case 'P': case 'p': return 'P';
    case 'B': case 'b': return 'B';
    case ' ': return ' ';
    default: return 0;
  }
}

// Characters i..j of the text, moved left over their leading blanks; the
// first character of the result.
char first_after_trim(CText text, int64_t i, int64_t j) {
  qor::FixedText<3> part(text.sub(i, j));
  const int64_t n = 3;
  QOR_STRIM(&n, part.c, 3);
  return part.ch(1);
}

// Short forms of the text: (first characters, PRB, SPC), in order.
struct Word {
  const char* start;
  char prb, spc;
};
constexpr Word kWords[] = {{"CA", 'B', ' '}, {"CO", 'N', ' '}, {"M", 'O', ' '}, {"P", 'P', ' '},
                           {"O", 'O', 'O'},  {"R", 'P', 'P'},  {"D", 'B', 'B'}};

void illegal_text_box(CText text, int64_t index) {
  qor::msg::Box box(qor::msg::kError, {.width = 53, .indent = 15, .text_indent = 0});
  qor::fmt::Line(box.line()).a("  Variable with index number ").i(index, 5);
  qor::fmt::Line(box.line()).a("  has a specification type of \"").a(text).a("\"");
  box.text("  which is illegal.").blank();
  box.text("  Action: Check QOR manual for value of specification");
  box.text("          type. ");
  box.send("STD,OUT");
}

// Both directions; each output is written only once its value is known, so
// a failure on the way leaves it unchanged.
void prbspc(Text text, Text prb, Text spc, int64_t idir, int64_t index) {
  const int64_t mvdv = QORFVR.MVDV;
  if (idir < 1) {
    if (mvdv != 1 && mvdv != 2 && mvdv != 3) return;
    const Spec* s = find_spec(prb.ch(1), spc.ch(1));
    if (!s) {
      qor::fmt::Line(qor::msg::buffer_line(1))
          .a(" MVD Data Write Error: Index-")
          .i(index, 5)
          .a("   Undefined SPECIFICATION Type");
      qor::msg::send("STD,OUT");
      return;
    }
    text = (mvdv == 1) ? s->long_text : s->short_text;
    return;
  }

  if (text.ch(4) == ':') {
    if (const char p = first_letter(first_after_trim(text, 1, 3))) prb = CText(&p, 1);
    if (const char q = second_letter(first_after_trim(text, 5, 7))) spc = CText(&q, 1);
    return;
  }
  qor::FixedText<80> trimmed, upper;
  QOR_LTRIM(trimmed.c, 80, text.data(), text.len());
  QOR_UPPER(upper.c, 80, trimmed.c, 80);
  for (const Word& w : kWords) {
    const CText start(w.start);
    if (!qor::text_eq(upper.sub(1, start.len()), start)) continue;
    prb = CText(&w.prb, 1);
    spc = CText(&w.spc, 1);
    return;
  }
  illegal_text_box(text, index);
}

}  // namespace

extern "C" QOR_API void QOR_PRBSPC(char* TEXT,  // in or out: the display text
                                   char* PRB, char* SPC,  // in or out: one letter each
                                   const int64_t* IDIR,   // below 1: letters to text
                                   const int64_t* INDEX,  // shown in messages
                                   int64_t TEXT_len, int64_t PRB_len, int64_t SPC_len) noexcept {
  // No status word: out of memory in a message leaves the outputs as they
  // were, frees the lines of the message unsent, and gives the guard's line
  // on unit 20.
  qor::guard(
      "QOR_PRBSPC",
      [&] { prbspc(Text(TEXT, TEXT_len), Text(PRB, PRB_len), Text(SPC, SPC_len), *IDIR, *INDEX); },
      [] { qor::msg::clear(); });
}
