// The error boxes of the keyword-line parsers (see parse_box.h).
//
//   an empty line, the ERROR frame, an empty line,
//   "  Error processing model "<MDL>".", an empty line,
//   the message lines, an empty line, the closing frame
//
// Every non-empty line starts in column 6; numbers are right-aligned in 6
// columns.  The model name is the character symbol MDL up to its last
// visible character, at least one character.
#include "runtime/parse_box.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/files.h"
#include "runtime/message.h"
#include "runtime/string_ops.h"

namespace qor::parse {

namespace {

constexpr int64_t kNumberWidth = 6;

msg::Box open_box() {
  msg::Box box(msg::kError, {.width = 52, .indent = 5, .text_indent = 0});
  FixedText<80> mdl;
  QOR_CHAR(mdl.c, mdl.size(), "MDL", 3);
  const int64_t n = std::max<int64_t>(strlenb(mdl), 1);
  fmt::Line(box.line()).a("  Error processing model \"").a(mdl.sub(1, n)).a("\".");
  box.blank();
  return box;
}

}  // namespace

void field_box(std::string_view head, int64_t nline, CText field) {
  msg::Box box = open_box();
  fmt::Line(box.line()).a(head).i(nline, kNumberWidth);
  fmt::Line(box.line()).a("  in field \"").a(field).a("\".");
  box.send("STD,OUT");
}

void end_of_file_box(int64_t nline) {
  msg::Box box = open_box();
  fmt::Line(box.line()).a("  Unexpected END-OF-FILE found after line ").i(nline, kNumberWidth);
  box.text("  Processing halted.");
  box.send("STD,OUT");
}

void too_many_names_box(int64_t first_line, int64_t maxn) {
  msg::Box box = open_box();
  fmt::Line(box.line())
      .a("  Too many names to process starting on line ")
      .i(first_line, kNumberWidth)
      .a(".");
  fmt::Line(box.line()).a("  The maximum number of names allowed is ").i(maxn, kNumberWidth).a(".");
  box.send("STD,OUT");
}

}  // namespace qor::parse
