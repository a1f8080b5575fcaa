// The walk through a comma list that the field parser has found the first
// element of, shared by the list readers read_buf (QOR_READBUF) and
// read_names (QOR_READNAME).
//
// The first element is the value the parser found; each following one
// starts at the first visible character after a comma and ends before the
// next comma outside apostrophes.  When nothing follows the last comma of a
// line, the list continues on the next line of the unit that is not a
// comment ("!" first) -- read with the width of the caller's line (80
// columns in a keyword file, 132 in a report template), left-trimmed and upper-cased outside apostrophes,
// its end before a "!" outside apostrophes -- and an empty line ends it.  The
// end of the file inside a continued list writes a box and ends the walk.
#ifndef QOR_RUNTIME_COMMA_LIST_H
#define QOR_RUNTIME_COMMA_LIST_H

#include <cstdint>
#include <type_traits>

#include "common/field_parse.h"
#include "platform/boundary.h"
#include "platform/ftext.h"

namespace qor::parse {

// What an element's handler tells the walk.
enum class Step { Next, Stop };
// How the walk ended: at the end of the list (or a Stop), or at the end of
// the file inside a continued list (box written, error counted).
enum class ListEnd { Done, EndOfFile };

// The end of an element: the column before the next comma outside
// apostrophes up to the line end, or the line end.
struct ElementEnd {
  int64_t end;
  bool comma;  // a comma follows the element
};

// Walk the elements of the list: for each, list.ivs..list.ive hold the
// element and `element(ctx, end)` is called with where it ends (up to
// end.end) and may stop the walk.
ListEnd walk_list(ListCursor& list, int64_t& nerr, Step (*element)(void* ctx, const ElementEnd&),
                  void* ctx);
template <class F>
ListEnd walk_list(ListCursor& list, int64_t& nerr, F&& element) {
  using Fn = std::remove_reference_t<F>;
  return walk_list(
      list, nerr,
      [](void* c, const ElementEnd& end) { return (*static_cast<Fn*>(c))(end); },
      static_cast<void*>(&element));
}

// The list cursor of an exported list reader's arguments, and the way back.
ListCursor list_cursor(const int64_t* LUN, char* LINE, int64_t LINE_len, const int64_t* LEND,
                       const int64_t* NLINE, const int64_t* IVS, const int64_t* IVE);
void give_back(const ListCursor& c, int64_t* LEND, int64_t* NLINE, int64_t* IVS, int64_t* IVE);

// The body of an exported list reader (QOR_READBUF, QOR_READNAME): the
// cursor taken from the arguments, `read(cursor, nerr)` run through the
// boundary guard of `routine` with the errors counted from *NERR, and the
// cursor given back however it ended.  When memory runs out, `fail()` sets
// the reader's own results and one error is counted in place of those of
// the read.
template <class Read, class Fail>
void list_entry(const char* routine, const int64_t* LUN, char* LINE, int64_t LINE_len,
                int64_t* LEND, int64_t* NLINE, int64_t* IVS, int64_t* IVE, int64_t* NERR,
                Read&& read, Fail&& fail) noexcept {
  ListCursor c = list_cursor(LUN, LINE, LINE_len, LEND, NLINE, IVS, IVE);
  const int64_t counted = *NERR;
  guard(
      routine,
      [&] {
        int64_t nerr = counted;
        read(c, nerr);
        *NERR = nerr;
      },
      [&] {
        fail();
        *NERR = counted + 1;
      });
  give_back(c, LEND, NLINE, IVS, IVE);
}

}  // namespace qor::parse

#endif
