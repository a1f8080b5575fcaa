// XTRACT: where the directory part of a path ends (and split_path, its C++
// form).
//
// The user symbols of the path are replaced first, into a working text large
// enough for the path and every value, so nothing is cut on the way.  Then
// the last directory delimiter is looked for from the end: "\" and "/" end a
// directory on this platform; a ":" or "]" standing last is a delimiter of
// another system and is refused with a box.  A path that is a directory as a
// whole (its last visible character is the delimiter) is handed back as
// given, left-trimmed, with its symbols not replaced.
//
// XTRACT writes the substituted path back into PATH only when it fits; a
// path whose substitution does not fit is refused with the first box and
// left as it was.  Out of memory: refused (IERR -1), PATH as it was.
#include <cstdint>
#include <string>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/ftext.h"
#include "runtime/file_layer.h"
#include "runtime/message.h"
#include "runtime/string_ops.h"

namespace {

using qor::CText;
using qor::PathSplit;
using qor::Text;

bool is_delimiter(char c) { return c == ':' || c == '/' || c == '\\' || c == ']'; }
bool ends_directory(char c) { return c == '\\' || c == '/'; }

qor::msg::Box error_box() {
  return qor::msg::Box(qor::msg::kError, {.width = 47, .edge = '|', .indent = 15,
                                          .text_indent = 0, .title_left = 18,
                                          .lead_blank = false});
}

void untranslated_box(CText path) {
  qor::msg::Box box = error_box();
  box.text("  ERROR ATTEMPTING TO TRANSLATE STRING         ");
  box.blank();
  box.text(path);
  box.text("   TO FIND A DIRECTORY                         ");
  box.send("OUT");
}

void refused_box(CText path) {
  qor::msg::Box box = error_box();
  box.text("  ERROR SEPARATING DIRECTORY FROM PROBLEM NAME ");
  box.text("   INCOMPATIBLE DIRECTORY DELIMITER IN STRING: ");
  box.blank();
  box.text(path);
  box.send("OUT");
}

}  // namespace

namespace qor {

PathSplit split_path(CText path) {
  PathSplit r;
  std::string work(static_cast<size_t>(path.len() + kSymValLen), ' ');
  int64_t nerr = 0;
  symbol(path, Text(work.data(), static_cast<int64_t>(work.size())), nerr);
  if (nerr > 0) {
    untranslated_box(path);
    r.state = PathSplit::State::Untranslated;
    r.text = path.str();
    return r;
  }
  const int64_t last = strlenb(CText(work));
  work.resize(static_cast<size_t>(last));
  r.text = std::move(work);
  if (last == 0) return r;

  const CText t(r.text);
  int64_t k = last;
  while (k >= 1 && !is_delimiter(t.ch(k))) --k;
  if (k == 0) {
    r.state = PathSplit::State::NoDirectory;
    return r;
  }
  if (!ends_directory(t.ch(k))) {
    refused_box(t);
    r.state = PathSplit::State::Refused;
    return r;
  }
  r.state = PathSplit::State::Directory;
  r.ipos = k;
  if (k == last) {  // the whole path is a directory: as given
    const int64_t first = nextc(path, 1);
    r.text = path.sub(first, strlenb(path)).str();
    r.ipos = static_cast<int64_t>(r.text.size());
  }
  return r;
}

}  // namespace qor

extern "C" QOR_API void XTRACT(char* PATH,     // in/out: the path, its user symbols replaced
                               int64_t* IPOS,  // out: end of the directory part, or 0
                               int64_t* IERR,  // in/out: 0 found, -1 refused, else as set
                               int64_t PATH_len) noexcept {
  const Text path(PATH, PATH_len);
  *IPOS = 0;
  qor::guard(
      "XTRACT",
      [&] {
        PathSplit s = qor::split_path(path);
        if (s.state == PathSplit::State::Untranslated) {
          *IERR = -1;
          return;
        }
        if (static_cast<int64_t>(s.text.size()) > path.len()) {
          untranslated_box(path);  // the substituted path does not fit
          *IERR = -1;
          return;
        }
        path = CText(s.text);
        switch (s.state) {
          case PathSplit::State::Directory:
            *IERR = 0;
            *IPOS = s.ipos;
            break;
          case PathSplit::State::Refused:
            *IERR = -1;
            break;
          default:
            break;
        }
      },
      [&] { *IERR = -1; });
}
