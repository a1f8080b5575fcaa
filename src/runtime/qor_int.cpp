// QOR_INT: the named integer symbols.
//
// Each of the 57 symbols is a four-character cell bound either to an integer
// word of a shared block, read as it stands at the call, or to a rule
// evaluated at the call (SPAR, EXE, ERR, RPT).  A name matches a symbol when,
// after its leading blanks are dropped and its letters upper-cased, it
// begins with the symbol: OUTPUT reads OUT and iter reads ITER.  A
// three-letter symbol is compared on three characters, a four-letter one on
// four, and PBS on four with its blank, so PBS X reads PBS but PBSX nothing.
// No symbol begins with another, so at most one matches.  No match: -1.
// The table is in symbol_table.h.
#include <cstdint>

#include "platform/ftext.h"
#include "qor/strings.h"
#include "qor/symbols.h"
#include "runtime/symbol_table.h"

namespace {

using qor::symbols::kSymbols;
using qor::symbols::Symbol;

constexpr int64_t kWorkLen = 80;

}  // namespace

extern "C" QOR_API int64_t QOR_INT(const char* NAME,  // in: symbol name, any length
                                   int64_t NAME_len) noexcept {
  // Left-trimmed, then upper-cased, in an 80-character working text.
  qor::FixedText<kWorkLen> trimmed, work;
  QOR_LTRIM(trimmed.c, kWorkLen, NAME, NAME_len < 0 ? 0 : NAME_len);
  QOR_UPPER(work.c, kWorkLen, trimmed.c, kWorkLen);

  for (const Symbol& s : kSymbols)
    if (qor::text_eq(work.sub(1, s.n), qor::CText(s.cell, s.n))) return qor::symbols::evaluate(s);
  return -1;
}
