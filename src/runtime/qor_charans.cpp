// QOR_CHARANS: ask the operator for a text, offering a default.
//
// The prompt line is a blank, the prompt ("Enter string" when it is blank)
// up to its last visible character, " [", the default up to its last visible
// character (at least one character), and "] : ".  It is written on the
// console unit as data, never as part of a layout, so any character may
// stand in either text.  The line is left open for the answer unless the
// console cannot keep a line open (GENFMT closes the layout there).  One line
// is read from the default input unit; a blank answer takes the default, and
// the answer is returned left-trimmed and in upper case (quoted text kept)
// in a 255-character field, cut or blank-padded to the result.
//
// At the end of the input "End of input.  Program exit." is written on the
// console unit and the process stops: every unit is flushed and closed and
// the exit status is not zero.  Other input errors read as a blank answer.
// The prompt goes out in pieces, so nothing here takes memory.
#include <cstdint>
#include <string_view>

#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/console.h"
#include "qor/symbols.h"
#include "runtime/end_of_input.h"
#include "runtime/string_ops.h"

namespace {

using qor::CText;

constexpr int64_t kAnswerLen = 255;

// Whether the console keeps a line open after a prompt on this platform.
bool console_keeps_line_open() {
  qor::FixedText<8> layout(CText("(1X,A,$)"));
  int64_t len = 0;
  GENFMT(layout.c, &len, layout.size());
  return len >= 3 && text_eq(layout.sub(len - 2, len), CText(",$)"));
}

// " " + the prompt + " [" + the default + "] : " on the console, the line
// left open or ended.
void prompt_line(int64_t console, CText prompt, CText dflt, bool keep_open) {
  const int64_t lp = qor::strlenb(prompt);
  const int64_t ld = qor::strlenb(dflt);
  const CText p = lp > 0 ? prompt.sub(1, lp) : CText("Enter string");
  const CText d = ld > 0 ? dflt.sub(1, ld) : CText(" ");
  for (const CText piece : {CText(" "), p, CText(" ["), d, CText("] : ")})
    qor::io::write_partial(console, piece);
  if (!keep_open) qor::io::write_record(console, CText());
}

}  // namespace

extern "C" QOR_API void QOR_CHARANS(char* RES, int64_t RES_len,  // out: the answer
                                    const char* PROMPT, const char* DEFAULT, int64_t PROMPT_len,
                                    int64_t DEFAULT_len) noexcept {
  const CText prompt(PROMPT, PROMPT_len);
  const CText dflt(DEFAULT, DEFAULT_len);
  const int64_t console = QOR_INT("STD", 3);

  prompt_line(console, prompt, dflt, console_keeps_line_open());

  qor::FixedText<kAnswerLen> answer;
  if (qor::io::read_record(qor::io::kInputUnit, answer) == qor::io::kEof)
    qor::stop_at_end_of_input(console);
  if (qor::strlen(answer) == 0) answer = dflt;

  qor::FixedText<kAnswerLen> trimmed, upper;
  qor::ltrim(trimmed, answer);
  qor::upper(upper, trimmed);
  qor::Text(RES, RES_len) = upper.cview();
}
