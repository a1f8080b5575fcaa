// The text and layout commands of a template: TEXT (a line of literal
// text), PAGE (a page break), SKIP n (n empty lines), ECHO and TRAC (the
// echo of every template line and the trace of WRITE switched on), DELI
// and ENCL (the delimiter and the enclosure character of WRITE lines).
//
// SKIP writes at most kMaxSkipLines empty lines: a larger count, more than
// any page of a report takes (a count too long for an integer among them),
// is refused with a box, counted, and writes nothing; a count of 0 or less
// writes nothing, as SKIP without a number does.
//
// Each line goes straight to the current output unit as one record.  TEXT
// writes columns 5 to the end of the command, so the record begins with the
// blank after the keyword; a text between single quotes keeps its blanks
// and may hold "!".
#include <cstdint>
#include <string>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/console.h"
#include "reports/template_runner.h"
#include "runtime/string_ops.h"

namespace qor::tmpl {

void text_command(RunState& run) {
  // Blanks before a comment are trailing blanks of the text.
  int64_t lend = run.line.cview().sub(1, run.lend).trimmed_len();
  std::string t = run.line.cview().sub(1, lend).str();
  if (lend > 5) {
    // The first quote from column 5 and the last one after it.
    const size_t i1 = t.find('\'', 4);
    const size_t i2 = i1 == std::string::npos ? std::string::npos : t.rfind('\'');
    if (i2 != std::string::npos && i2 > i1) {
      t.erase(i1, 1);
      --lend;
      // The closing quote is now at column i2 (0-based i2 - 1); the one that
      // ends the command is dropped with the end, one inside is deleted.
      if (static_cast<int64_t>(i2) < lend) t.erase(i2 - 1, 1);
      --lend;
    }
  }
  if (lend < 5) return put_line(run, lit(" "));
  std::string out = t.substr(4, static_cast<size_t>(lend - 4));
  if (run.enclch != ' ') out = run.enclch + out + run.enclch;
  put_line(run, CText(out));
}

void page_command(RunState& run) { QOR_PAGE(&run.curunt); }

namespace {

void skip_count_box(const RunState& run, CText count) {
  int64_t first = 1;
  while (first < count.len() && count.ch(first) == ' ') ++first;
  msg::Box b = box(msg::kError);
  fmt::Line(b.line()).a("  SKIP count \"").a(count.from(first).trimmed()).a("\" is too large");
  where_line(b, run);
  fmt::Line(b.line()).a("  A SKIP writes at most ").i(kMaxSkipLines, 4).a(" empty lines.");
  b.send("STD,OUT");
}

}  // namespace

void skip_command(RunState& run) {
  const CText count = run.line.cview().sub(5, run.lend);
  const int64_t n = atoi(count);
  if (n > kMaxSkipLines) {
    run.count();
    skip_count_box(run, count);
    return;
  }
  // A write that fails (no file behind the unit, a full disk) ends the run
  // of empty lines: nothing more could be written.
  for (int64_t i = 0; i < n; ++i)
    if (io::write_record(run.curunt, CText()) != 0) break;
}

void echo_command(RunState& run, bool& sw) {
  sw = true;
  put_line(run, run.line.cview().sub(1, run.len));
}

void char_command(RunState& run, char& ch) {
  const CText line = run.line.cview().sub(1, run.lend);
  const int64_t ieq = qindex(line, lit("="));
  if (run.lend < 5 || ieq == 0) {
    ch = ' ';
    return;
  }
  for (int64_t i = ieq + 1; i <= run.lend; ++i)
    if (line.ch(i) != ' ') ch = line.ch(i);
}

}  // namespace qor::tmpl
