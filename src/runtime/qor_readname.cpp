// QOR_READNAME: read a comma list whose first element the field parser has
// found, continued over further lines of the file (comma_list.h has the
// walk), into an array of names.
//
// Each element, user symbols replaced, is split at its commas outside
// apostrophes into names; a first value that holds commas (it stood between
// apostrophes) is one name.  Names beyond the array are counted and reported
// once at the end.  A failed substitution is counted once, on the caller's
// count, with its box.
//
// Out of memory (the work text or a box): no names (NNAME 0, the array
// blank), NERR rises by 1 in place of the errors of the read, and the cursor
// arguments tell how far the list was read.
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/field_parse.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/parse.h"
#include "runtime/comma_list.h"
#include "runtime/file_layer.h"
#include "runtime/parse_box.h"
#include "runtime/string_ops.h"

namespace qor::parse {

namespace {

constexpr int64_t kWorkLen = 20000;  // work text of a list element

}  // namespace

int64_t read_names(ListCursor& list, TextArray names, int64_t maxn, int64_t& nerr) {
  std::string work_text(static_cast<size_t>(kWorkLen), ' ');  // the element, its symbols replaced
  const Text work(work_text.data(), kWorkLen);
  maxn = std::max<int64_t>(maxn, 0);
  const int64_t first_line = list.nline;
  for (int64_t i = 1; i <= maxn; ++i) names(i).blank();
  int64_t nname = 0;
  int64_t overflowed = 0;  // names beyond maxn in this call

  const ListEnd how = walk_list(list, nerr, [&](const ElementEnd& end) {
    const CText element = list.line.sub(list.ivs, list.ive);
    if (nname == 0 && qindex(element, ",") > 0) {
      // One quoted value holding commas: a single name, taken as written.
      work.blank();
      work.put(1, '\'');
      work.sub(2, element.len() + 1) = element;
      work.put(element.len() + 2, '\'');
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
    const CText text = work.c().sub(1, vend);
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

extern "C" QOR_API void QOR_READNAME(const int64_t* LUN, char* LINE, int64_t* LEND, int64_t* NLINE,
                                     int64_t* IVS, int64_t* IVE,
                                     char* NAMES,          // out: MAXN names
                                     int64_t* NNAME,       // out: names stored
                                     const int64_t* MAXN,  // in: capacity of NAMES
                                     int64_t* NERR, int64_t LINE_len, int64_t NAMES_len) noexcept {
  const qor::TextArray names(NAMES, NAMES_len);
  qor::parse::list_entry(
      "QOR_READNAME", LUN, LINE, LINE_len, LEND, NLINE, IVS, IVE, NERR,
      [&](qor::parse::ListCursor& c, int64_t& nerr) {
        *NNAME = qor::parse::read_names(c, names, *MAXN, nerr);
      },
      [&] {
        for (int64_t i = 1; i <= *MAXN; ++i) names(i).blank();
        *NNAME = 0;
      });
}
