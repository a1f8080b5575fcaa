// QOR_ELEMENT: split a text at a separator character, or join two texts
// with one.
//
//   S  WHOLE, left-trimmed and upper-cased, is split at the first separator:
//      PART1 the text before it, PART2 the text after it left-trimmed.
//      Without a separator PART1 receives the whole and PART2 is untouched.
//   J  WHOLE := PART1 left-trimmed, the separator directly after its last
//      visible character, PART2 left-trimmed; the case of the parts is kept.
//      A join longer than WHOLE leaves WHOLE unchanged and gives IERR -1.
// The mode is the first visible character of CMODE, in either case; another
// mode gives IERR -1.  On success IERR stays as the caller set it.  Out of
// memory: IERR -1, WHOLE and the parts as far as they were written.
#include <cstdint>
#include <string>

#include "platform/boundary.h"
#include "platform/ftext.h"
#include "qor/files.h"
#include "runtime/string_ops.h"

namespace {

// s from its first to its last visible character.
qor::CText visible(qor::CText s) {
  const int64_t first = qor::nextc(s, 1);
  return first == 0 ? qor::CText() : s.sub(first, qor::strlenb(s));
}

// The split or the join of QOR_ELEMENT.
void element(qor::Text whole, qor::Text part1, qor::Text part2, char sep, char mode,
             int64_t* IERR) {
  if (mode == 'S' || mode == 's') {
    std::string w(static_cast<size_t>(whole.len()), ' ');
    const qor::Text wt(w.data(), whole.len());
    qor::ltrim(wt, whole);
    qor::upper(wt, wt);
    for (int64_t i = 1; i <= wt.len(); ++i) {
      if (wt.ch(i) == sep) {
        part1 = wt.c().sub(1, i - 1);
        qor::ltrim(part2, wt.c().from(i + 1));
        return;
      }
    }
    part1 = wt.c();
  } else if (mode == 'J' || mode == 'j') {
    const qor::CText a = visible(part1), b = visible(part2);
    if (a.len() + b.len() + 1 > whole.len()) {
      *IERR = -1;
      return;
    }
    const std::string joined = std::string(a.sv()) + sep + std::string(b.sv());
    whole = qor::CText(joined);
  } else {
    *IERR = -1;
  }
}

}  // namespace

extern "C" QOR_API void QOR_ELEMENT(char* WHOLE,        // in/out: the whole text
                                    char* PART1,        // in/out: the part before the separator
                                    char* PART2,        // in/out: the part after it
                                    const char* SEP,    // in: SEP(1) is the separator
                                    const char* CMODE,  // in: S split, J join
                                    int64_t* IERR,      // out: -1 on failure, else as set
                                    int64_t WHOLE_len, int64_t PART1_len, int64_t PART2_len,
                                    int64_t SEP_len, int64_t CMODE_len) noexcept {
  const qor::Text whole(WHOLE, WHOLE_len), part1(PART1, PART1_len), part2(PART2, PART2_len);
  const char sep = qor::CText(SEP, SEP_len).ch(1);
  const qor::CText cmode(CMODE, CMODE_len);
  const char mode = cmode.ch(qor::nextc(cmode, 1));

  qor::guard("QOR_ELEMENT", [&] { element(whole, part1, part2, sep, mode, IERR); },
             [&] { *IERR = -1; });
}
