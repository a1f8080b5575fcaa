// The console exchanges of the operator messages (see online_console.h).
//
// Every line goes through the message buffer and QOR_WRITE, so the channel
// rules hold (the console is the host's history under the executive, and
// the print frequency 0 silences the lines); each line is a whole record, so
// the operator answers on the line after a prompt.
//
// The STATUS answer is read in free form: blank lines are passed over, and
// the answer is the first item of the first line that is not blank, ended by
// a blank, a comma or a slash.  An optional sign and digits, within the
// 64-bit range, are an integer; anything else is taken as 0 (stop) with a
// line that says so.  At the end of the input the console routines' rule
// holds: "End of input.  Program exit." on the console unit, then every unit
// flushed and closed and the process ended with a non-zero status, since no
// operator is left to answer.
#include "host/online_console.h"

#include <cstdint>
#include <string>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/symbols.h"
#include "runtime/end_of_input.h"
#include "runtime/message.h"

namespace qor::host {
namespace {

enum class Answer { integer, not_integer, blank_line, end_of_input };

bool is_separator(char c) { return is_blank_le32(c) || c == ',' || c == '/'; }

// The answer that `line` gives: its first item read as an integer into
// `value`, or no item at all.
Answer answer_of(CText line, int64_t& value) {
  int64_t i = 1;
  while (i <= line.len() && is_blank_le32(line.ch(i))) ++i;
  if (i > line.len()) return Answer::blank_line;
  int64_t j = i;
  while (j <= line.len() && !is_separator(line.ch(j))) ++j;
  if (j == i) return Answer::not_integer;  // a separator first: no value given
  return fmt::read_I(line.sub(i, j - 1), value) == fmt::ReadStatus::ok ? Answer::integer
                                                                       : Answer::not_integer;
}

// The first line of the input that is not blank, read to its answer.
Answer read_status(int64_t& value) {
  std::string line;
  for (;;) {
    const int st = io::read_line(io::kInputUnit, line);
    if (st == io::kEof) return Answer::end_of_input;
    if (st != 0) return Answer::not_integer;
    const Answer a = answer_of(CText(line), value);
    if (a != Answer::blank_line) return a;
  }
}

[[noreturn]] void end_of_input() {
  stop_at_end_of_input(QOR_INT(lit("STD").data(), lit("STD").len()));
}

}  // namespace

void hibernate() noexcept {
  msg::buffer_line(1) = lit(" Begin hibernation.");
  msg::buffer_line(2) = lit(" Press <RETURN> to continue.");
  msg::send(lit("STD"));
  FixedText<1> ignored;
  io::read_record(io::kInputUnit, ignored.view());
}

void wake_up(CText channels, int64_t* istat) noexcept {
  msg::buffer_line(1) = lit("");
  msg::buffer_line(2) = lit("");
  msg::buffer_line(3) = lit(" Finished cycle... Scheduler alerted.");
  msg::buffer_line(4) = lit(" Please enter the STATUS (0=stop, 1=continue) ");
  msg::send(channels);

  int64_t value = 0;
  switch (read_status(value)) {
    case Answer::integer: *istat = value; break;
    case Answer::not_integer:
      *istat = 0;
      msg::buffer_line(1) = lit(" The STATUS answer is not an integer: 0 (stop) is taken.");
      msg::send(channels);
      break;
    case Answer::blank_line:  // never: read_status passes blank lines over
    case Answer::end_of_input: end_of_input();
  }
}

}  // namespace qor::host
