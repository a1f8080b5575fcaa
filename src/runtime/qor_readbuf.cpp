// QOR_READBUF: read a comma list whose first element the field parser has
// found, continued over further lines of the file (comma_list.h has the
// walk), into a buffer.
//
// Each element is appended, user symbols replaced, to the buffer after its
// visible text, with a comma between elements; an element that does not fit
// is counted and dropped.  An element that holds an apostrophe is the text
// between it and the next one; a missing closing apostrophe is counted, its
// box written and the list ends.  A failed substitution is counted once, on
// the caller's count, whatever QOR_SYMBOL counted on its own.
//
// Out of memory (a box could not be composed): NERR rises by 1 in place of
// the errors of the read, LBUF is the used length of the buffer as it stands
// and the cursor arguments tell how far the list was read.
#include <cstdint>

#include "common/field_parse.h"
#include "platform/ftext.h"
#include "qor/parse.h"
#include "runtime/comma_list.h"
#include "runtime/file_layer.h"
#include "runtime/parse_box.h"
#include "runtime/string_ops.h"

namespace qor::parse {

namespace {

// An element that holds an apostrophe is the text from after it to before
// the next one up to `end`; false (counted, box written) when none closes it.
bool unquote(ListCursor& list, int64_t end, int64_t& nerr) {
  const int64_t a = find_char(list.line.sub(list.ivs, list.ive), '\'');
  if (a == 0) return true;
  list.ivs += a;
  const int64_t b = find_char(list.line.sub(list.ivs, end), '\'');
  if (b == 0) {
    ++nerr;
    field_box(kUnbalancedQuotes, list.nline, list.line.sub(list.ivs, end));
    return false;
  }
  list.ive = list.ivs + b - 2;
  return true;
}

}  // namespace

int64_t read_buf(ListCursor& list, Text buf, int64_t& nerr) {
  int64_t used = strlen(buf);
  buf.from(used + 1).blank();
  int64_t lbuf = used;

  const ListEnd how = walk_list(list, nerr, [&](const ElementEnd& end) {
    if (!unquote(list, end.end, nerr)) return Step::Stop;
    if (list.ive < list.ivs) return Step::Next;
    const CText element = list.line.sub(list.ivs, list.ive);
    if (strlen(element) + used + (end.comma ? 1 : 0) > buf.len()) {
      ++nerr;  // does not fit: dropped
      return Step::Next;
    }
    int64_t failed = 0;
    symbol(element, buf.from(used + 1), failed);
    if (failed > 0) {
      ++nerr;
      return Step::Stop;
    }
    used = strlen(buf);
    if (end.comma) {
      if (used >= buf.len()) {  // the substituted value left no room for the comma
        ++nerr;
        lbuf = used;
        return Step::Stop;
      }
      buf.at(++used) = ',';
    }
    lbuf = used;
    return Step::Next;
  });
  if (how == ListEnd::EndOfFile) return lbuf;

  if (used >= 1 && buf.ch(used) == ',') {
    buf.at(used) = ' ';
    lbuf = used - 1;
  }
  return lbuf;
}

}  // namespace qor::parse

extern "C" QOR_API void QOR_READBUF(const int64_t* LUN,  // in: unit of the continuation lines
                                    char* LINE,          // in/out: the current line (80)
                                    int64_t* LEND, int64_t* NLINE, int64_t* IVS,
                                    int64_t* IVE,   // in/out: line end, counter, element
                                    char* BUF,      // in/out: the buffer appended to
                                    int64_t* LBUF,  // out: its used length
                                    int64_t* NERR,  // in/out: error count
                                    int64_t LINE_len, int64_t BUF_len) noexcept {
  const qor::Text buf(BUF, BUF_len);
  qor::parse::list_entry(
      "QOR_READBUF", LUN, LINE, LINE_len, LEND, NLINE, IVS, IVE, NERR,
      [&](qor::parse::ListCursor& c, int64_t& nerr) { *LBUF = qor::parse::read_buf(c, buf, nerr); },
      [&] { *LBUF = qor::strlenb(buf); });
}
