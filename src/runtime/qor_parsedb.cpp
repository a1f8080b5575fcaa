// QOR_PARSEDB, QOR_PARSEBF: locate the parts of one field of a keyword line
// or of an option buffer.
//
//   key [ ( qualifier ) ] = value ,
//
// The keyword form finds the first equals sign outside apostrophes and then
// the end of the field at the next comma outside apostrophes after it; the
// option form (QOR_PARSEBF mode 1) finds the field end first, and a field
// without an equals sign is a key alone.  The value runs from the column
// after the equals sign to the field end, untrimmed, unless it holds an
// apostrophe: then it is the text between that apostrophe and the next.
// Errors (no equals sign in the keyword form, unbalanced parentheses in the
// key, an apostrophe that is not closed) raise NERR and write a box.
//
// A ")" that opens the key with no "(" before it counts as empty
// parentheses: no box, and an empty key (KEYE = IFS - 1).
#include <algorithm>
#include <cstdint>

#include "common/parse.h"
#include "platform/ftext.h"
#include "qor/parse.h"
#include "runtime/parse_box.h"
#include "runtime/strings.h"

namespace qor::parse {

namespace {

// Last column before the first comma outside apostrophes in line(from:lend),
// or lend.
int64_t before_comma(CText line, int64_t from, int64_t lend) {
  const int64_t k = qindex(line.sub(from, lend), ",");
  return k > 0 ? from + k - 2 : lend;
}

}  // namespace

Field parse_field(CText line, int64_t lend, int64_t ifs, int64_t nline, int64_t& nerr,
                  Mode mode) {
  Field f;
  lend = std::min(lend, line.len());
  ifs = std::max<int64_t>(ifs, 1);

  int64_t eq = 0;
  if (mode == Mode::Option) {
    f.ife = before_comma(line, ifs, lend);
    const int64_t k = qindex(line.sub(ifs, f.ife), "=");
    if (k == 0) {
      f.keye = f.ife;
      return f;
    }
    eq = ifs + k - 1;
    f.ivs = eq + 1;
  } else {
    const int64_t k = qindex(line.sub(ifs, lend), "=");
    if (k == 0) {
      ++nerr;
      field_box(kNoEqualSign, nline, line.sub(ifs, lend));
      return f;
    }
    eq = ifs + k - 1;
    f.ivs = eq + 1;
    f.ife = before_comma(line, f.ivs, lend);
  }

  // Key and qualifier; p and q count from ifs.
  const CText head = line.sub(ifs, eq);
  const int64_t p = qindex(head, "(");
  const int64_t q = qindex(head, ")");
  if (p > 0 && q > p + 1) {
    f.iqs = ifs + p;
    f.iqe = ifs + q - 2;
    f.keye = f.iqs - 2;
  } else if (q == p + 1) {
    f.keye = std::max(ifs + p - 2, ifs - 1);
  } else {
    f.keye = eq - 1;
    if (p != q) {
      ++nerr;
      field_box(kUnbalancedParentheses, nline, line.sub(ifs, f.ife));
      return f;
    }
  }

  // The value, between apostrophes when it holds one.
  const int64_t a = find_char(line.sub(f.ivs, f.ife), '\'');
  if (a == 0) {
    f.ive = f.ife;
    return f;
  }
  f.ivs += a;
  const int64_t b = find_char(line.sub(f.ivs, f.ife), '\'');
  if (b == 0) {
    ++nerr;
    field_box(kUnbalancedApostrophes, nline, line.sub(ifs, f.ife));
    return f;
  }
  f.ive = f.ivs + b - 2;
  return f;
}

}  // namespace qor::parse

namespace {

void store(const qor::parse::Field& f, int64_t* KEYE, int64_t* IQS, int64_t* IQE, int64_t* IVS,
           int64_t* IVE, int64_t* IFE) {
  *KEYE = f.keye;
  *IQS = f.iqs;
  *IQE = f.iqe;
  *IVS = f.ivs;
  *IVE = f.ive;
  *IFE = f.ife;
}

}  // namespace

extern "C" QOR_API void QOR_PARSEDB(const char* LINE,     // in: the line
                                    const int64_t* LEND,  // in: its last column
                                    const int64_t* IFS,   // in: first column of the field
                                    int64_t* KEYE, int64_t* IQS, int64_t* IQE, int64_t* IVS,
                                    int64_t* IVE, int64_t* IFE,  // out: the columns found
                                    const int64_t* NLINE,        // in: line number for messages
                                    int64_t* NERR,               // in/out: error count
                                    int64_t LINE_len) noexcept {
  store(qor::parse::parse_field(qor::CText(LINE, LINE_len), *LEND, *IFS, *NLINE, *NERR,
                                qor::parse::Mode::Keyword),
        KEYE, IQS, IQE, IVS, IVE, IFE);
}

extern "C" QOR_API void QOR_PARSEBF(const char* LINE, const int64_t* LEND, const int64_t* IFS,
                                    int64_t* KEYE, int64_t* IQS, int64_t* IQE, int64_t* IVS,
                                    int64_t* IVE, int64_t* IFE, const int64_t* NLINE,
                                    const int64_t* MODE,  // in: 1 option-buffer form
                                    int64_t* NERR, int64_t LINE_len) noexcept {
  const auto mode = *MODE == 1 ? qor::parse::Mode::Option : qor::parse::Mode::Keyword;
  store(qor::parse::parse_field(qor::CText(LINE, LINE_len), *LEND, *IFS, *NLINE, *NERR, mode),
        KEYE, IQS, IQE, IVS, IVE, IFE);
}
