// C++ forms of the string routines for callers inside the library.
//
// Each forwards to the exported routine of the same name (qor/strings.h), so
// there is one implementation.  Texts pass as CText (read) and Text (written);
// positions are 1-based.
//
// Note the names: qor::strlen is the *visible* length of a fixed-length text,
// not a C string length; the const char* overload is deleted so that an
// unqualified strlen(p) inside namespace qor does not silently change meaning.
#ifndef QOR_RUNTIME_STRING_OPS_H
#define QOR_RUNTIME_STRING_OPS_H

#include <cstdint>

#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/strings.h"

namespace qor {

// Last visible position - first visible position + 1 (0 when none).
inline int64_t strlen(CText s) { return QOR_STRLEN(s.data(), s.len()); }
int64_t strlen(const char*) = delete;
// Last visible position (0 when none).
inline int64_t strlenb(CText s) { return QOR_STRLENB(s.data(), s.len()); }
// First visible position / first position with a code <= 32 at or after ipos (0 when none).
inline int64_t nextc(CText s, int64_t ipos) { return QOR_NEXTC(s.data(), &ipos, s.len()); }
inline int64_t nextb(CText s, int64_t ipos) { return QOR_NEXTB(s.data(), &ipos, s.len()); }

// The next word at or after pos into out; pos moves past it.
inline void getkeyw(Text out, CText s, int64_t& pos) {
  QOR_GETKEYW(out.data(), out.len(), s.data(), &pos, s.len());
}
inline void ltrim(Text out, CText in) { QOR_LTRIM(out.data(), out.len(), in.data(), in.len()); }
inline void upper(Text out, CText in) { QOR_UPPER(out.data(), out.len(), in.data(), in.len()); }
inline void lower(Text out, CText in) { QOR_LOWER(out.data(), out.len(), in.data(), in.len()); }
inline void concat(Text out, CText a, CText b) {
  QOR_CONCAT(out.data(), out.len(), a.data(), b.data(), a.len(), b.len());
}
// First position of sub in s outside quoted text (0 when none).
inline int64_t qindex(CText s, CText sub) {
  return QOR_QINDEX(s.data(), sub.data(), s.len(), sub.len());
}
// Whether the first character of c is a digit 0-9.
inline bool isdigit(CText c) { return is_true(QOR_ISDIGIT(c.data(), c.len())); }
inline int64_t atoi(CText s) { return QOR_ATOI(s.data(), s.len()); }
inline double atod(CText s) { return QOR_ATOD(s.data(), s.len()); }

// Remove the leading blanks of s(1:n) in place.
inline void strim(int64_t n, Text s) { QOR_STRIM(&n, s.data(), s.len()); }
// The last position other than a blank within s(1:l).
inline int64_t slenth(int64_t l, CText s) {
  SLENTH(&l, s.data(), s.len());
  return l;
}
inline void dot2bar(Text s) { QOR_DOT2BAR(s.data(), s.len()); }

}  // namespace qor

#endif
