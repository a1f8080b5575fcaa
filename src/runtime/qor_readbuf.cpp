// QOR_READBUF, QOR_READNAME: read a comma list whose first element the field
// parser has found, continued over further lines of the file.
//
// Both walk the list the same way: the first element is the value the
// parser found; each following one starts at the first visible character
// after a comma and ends before the next comma outside apostrophes.  When
// nothing follows the last comma of a line, the list continues on the next
// line of the unit that is not a comment ("!" first) -- left-trimmed and
// upper-cased outside apostrophes, its end before a "!" outside apostrophes
// -- and an empty line ends it.  The end of the file inside a continued list
// writes a box and returns at once.
//
// QOR_READBUF appends each element, user symbols replaced, to the buffer
// after its visible text, with a comma between elements; an element that
// does not fit is counted and dropped.  QOR_READNAME splits each element at
// its commas into names; a first value that holds commas (it stood between
// apostrophes) is one name.  Names beyond the array are counted and
// reported once at the end.
//
// A failed substitution is counted once, on the caller's count, whatever
// QOR_SYMBOL counted on its own.
#include <algorithm>
#include <cstdint>

#include "common/parse.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "qor/parse.h"
#include "runtime/files.h"
#include "runtime/parse_box.h"
#include "runtime/strings.h"

namespace qor::parse {

namespace {

constexpr int64_t kLineLen = 80;      // columns of a line of a keyword file
constexpr int64_t kWorkLen = 20000;  // work text of a list element

enum class Step { Next, Stop };
enum class ListEnd { Done, EndOfFile };

// The end of an element starting at `from`: the column before the next comma
// outside apostrophes up to lend, or lend.
struct ElementEnd {
  int64_t end;
  bool comma;  // a comma follows the element
};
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
    FixedText<kLineLen> raw;
    if (io::read_record(list.lun, raw) != 0) {
      ++nerr;
      end_of_file_box(list.nline);
      return ListEnd::EndOfFile;
    }
    FixedText<kLineLen> trimmed;
    ltrim(trimmed, raw);
    upper(list.line, trimmed);
    ++list.nline;
    if (list.line.ch(1) == '!') continue;
    const int64_t width = std::min(kLineLen, list.line.len());
    const int64_t bang = qindex(list.line.sub(1, width), "!");
    list.lend = bang > 0 ? bang - 1 : width;
    start = first_visible(list.line, 1, list.lend);
    return ListEnd::Done;
  }
}

// Walk the elements of the list; `element` gets the end of the current one
// (list.ivs..list.ive, up to `end`) and may stop the walk.
template <class F>
ListEnd walk(ListCursor& list, int64_t& nerr, F&& element) {
  list.lend = std::min(list.lend, list.line.len());
  int64_t e = list.lend;
  if (list.ive < list.lend) {
    e = list.ive + 1;
    if (list.line.ch(e) == '\'' && e < list.lend) ++e;
  }
  ElementEnd end = element_end(list.line, e, list.lend);
  for (;;) {
    if (element(end) == Step::Stop || end.end >= list.lend) return ListEnd::Done;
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

  const ListEnd how = walk(list, nerr, [&](const ElementEnd& end) {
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

int64_t read_names(ListCursor& list, TextArray names, int64_t maxn, int64_t& nerr) {
  static FixedText<kWorkLen> work;  // the element, its symbols replaced
  maxn = std::max<int64_t>(maxn, 0);
  const int64_t first_line = list.nline;
  for (int64_t i = 1; i <= maxn; ++i) names(i).blank();
  int64_t nname = 0;
  int64_t overflowed = 0;  // names beyond maxn in this call

  const ListEnd how = walk(list, nerr, [&](const ElementEnd& end) {
    const CText element = list.line.sub(list.ivs, list.ive);
    if (nname == 0 && qindex(element, ",") > 0) {
      // One quoted value holding commas: a single name, taken as written.
      const Text w = work.view();
      w.blank();
      w.put(1, '\'');
      w.sub(2, element.len() + 1) = element;
      w.put(element.len() + 2, '\'');
    } else {
      int64_t failed = 0;
      symbol(element, work, failed);
      if (failed > 0) {
        ++nerr;
        field_box(kSubstitutionFailed, list.nline, list.line.sub(list.ivs, end.end));
      }
    }

    // The names of the work text, split at its commas outside apostrophes.
    const int64_t vend = strlenb(work);
    const CText text = work.sub(1, vend);
    for (int64_t pos = 1; pos <= vend;) {
      const int64_t s = nextc(text, pos);
      if (s == 0) break;
      const int64_t k = qindex(text.sub(s, vend), ",");
      const int64_t e = k > 0 ? s + k - 2 : vend;
      CText part = text.sub(s, e);
      const int64_t a = find_char(part, '\'');
      if (a > 0) {
        const int64_t from = s + a;
        const int64_t b = find_char(text.sub(from, e), '\'');
        if (b == 0) {
          ++nerr;
          field_box(kUnbalancedQuotes, list.nline, list.line.sub(list.ivs, end.end));
          return Step::Stop;
        }
        part = text.sub(from, from + b - 2);
      }
      if (strlen(part) > 0) {
        if (nname < maxn) {
          ltrim(names(++nname), part);
        } else {
          ++nerr;
          ++overflowed;
        }
      }
      if (k == 0) break;
      pos = s + k;
    }
    return Step::Next;
  });
  if (how == ListEnd::EndOfFile) return nname;

  if (overflowed > 0) too_many_names_box(first_line, maxn);
  return nname;
}

}  // namespace qor::parse

namespace {

qor::parse::ListCursor cursor(const int64_t* LUN, char* LINE, int64_t LINE_len, const int64_t* LEND,
                              const int64_t* NLINE, const int64_t* IVS, const int64_t* IVE) {
  return qor::parse::ListCursor{*LUN, qor::Text(LINE, LINE_len), *LEND, *NLINE, *IVS, *IVE};
}

void give_back(const qor::parse::ListCursor& c, int64_t* LEND, int64_t* NLINE, int64_t* IVS,
               int64_t* IVE) {
  *LEND = c.lend;
  *NLINE = c.nline;
  *IVS = c.ivs;
  *IVE = c.ive;
}

}  // namespace

extern "C" QOR_API void QOR_READBUF(const int64_t* LUN,  // in: unit of the continuation lines
                                    char* LINE,          // in/out: the current line (80)
                                    int64_t* LEND, int64_t* NLINE, int64_t* IVS,
                                    int64_t* IVE,   // in/out: line end, counter, element
                                    char* BUF,      // in/out: the buffer appended to
                                    int64_t* LBUF,  // out: its used length
                                    int64_t* NERR,  // in/out: error count
                                    int64_t LINE_len, int64_t BUF_len) noexcept {
  qor::parse::ListCursor c = cursor(LUN, LINE, LINE_len, LEND, NLINE, IVS, IVE);
  *LBUF = qor::parse::read_buf(c, qor::Text(BUF, BUF_len), *NERR);
  give_back(c, LEND, NLINE, IVS, IVE);
}

extern "C" QOR_API void QOR_READNAME(const int64_t* LUN, char* LINE, int64_t* LEND, int64_t* NLINE,
                                     int64_t* IVS, int64_t* IVE,
                                     char* NAMES,          // out: MAXN names
                                     int64_t* NNAME,       // out: names stored
                                     const int64_t* MAXN,  // in: capacity of NAMES
                                     int64_t* NERR, int64_t LINE_len, int64_t NAMES_len) noexcept {
  qor::parse::ListCursor c = cursor(LUN, LINE, LINE_len, LEND, NLINE, IVS, IVE);
  *NNAME = qor::parse::read_names(c, qor::TextArray(NAMES, NAMES_len), *MAXN, *NERR);
  give_back(c, LEND, NLINE, IVS, IVE);
}
