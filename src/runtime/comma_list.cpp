// The walk through a continued comma list (see comma_list.h).
#include "runtime/comma_list.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/field_parse.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "runtime/parse_box.h"
#include "runtime/string_ops.h"

namespace qor::parse {

namespace {


ElementEnd element_end(CText line, int64_t from, int64_t lend) {
  const int64_t k = qindex(line.sub(from, lend), ",");
  return k > 0 ? ElementEnd{from + k - 2, true} : ElementEnd{lend, false};
}

// First visible column of line(from:lend), or 0.
int64_t first_visible(CText line, int64_t from, int64_t lend) {
  return from <= lend ? nextc(line.sub(1, lend), from) : 0;
}

// The next line of the list into list.line; its first visible column, or 0
// when the line ends the list.  EndOfFile when the file ended first.
ListEnd next_line(ListCursor& list, int64_t& nerr, int64_t& start) {
  for (;;) {
    // A continuation line has the width of the line it continues.
    const int64_t width = list.line.len();
    std::string raw_text(static_cast<size_t>(width), ' ');
    const Text raw(raw_text.data(), width);
    if (io::read_record(list.lun, raw) != 0) {
      ++nerr;
      end_of_file_box(list.nline);
      return ListEnd::EndOfFile;
    }
    std::string trimmed_text(static_cast<size_t>(width), ' ');
    const Text trimmed(trimmed_text.data(), width);
    ltrim(trimmed, raw);
    upper(list.line, trimmed);
    ++list.nline;
    if (list.line.ch(1) == '!') continue;
    const int64_t bang = qindex(list.line.sub(1, width), "!");
    list.lend = bang > 0 ? bang - 1 : width;
    start = first_visible(list.line, 1, list.lend);
    return ListEnd::Done;
  }
}

}  // namespace

ListEnd walk_list(ListCursor& list, int64_t& nerr, Step (*element)(void* ctx, const ElementEnd&),
                  void* ctx) {
  list.lend = std::min(list.lend, list.line.len());
  int64_t e = list.lend;
  if (list.ive < list.lend) {
    e = list.ive + 1;
    if (list.line.ch(e) == '\'' && e < list.lend) ++e;
  }
  ElementEnd end = element_end(list.line, e, list.lend);
  for (;;) {
    if (element(ctx, end) == Step::Stop || end.end >= list.lend) return ListEnd::Done;
    int64_t start = first_visible(list.line, end.end + 2, list.lend);
    if (start == 0) {
      if (list.lun < 1) return ListEnd::Done;
      if (next_line(list, nerr, start) == ListEnd::EndOfFile) return ListEnd::EndOfFile;
      if (start == 0) return ListEnd::Done;  // an empty line ends the list
    }
    list.ivs = start;
    end = element_end(list.line, start, list.lend);
    list.ive = end.end;
  }
}

ListCursor list_cursor(const int64_t* LUN, char* LINE, int64_t LINE_len, const int64_t* LEND,
                       const int64_t* NLINE, const int64_t* IVS, const int64_t* IVE) {
  return ListCursor{*LUN, Text(LINE, LINE_len), *LEND, *NLINE, *IVS, *IVE};
}

void give_back(const ListCursor& c, int64_t* LEND, int64_t* NLINE, int64_t* IVS, int64_t* IVE) {
  *LEND = c.lend;
  *NLINE = c.nline;
  *IVS = c.ivs;
  *IVE = c.ive;
}

}  // namespace qor::parse
