// The walk through the fields of an option string and the keyword table of
// the file layer (see option_fields.h).
#include "runtime/option_fields.h"

#include <cstdint>

#include "platform/ftext.h"
#include "qor/parse.h"
#include "runtime/string_ops.h"

namespace qor {
namespace {

// Every keyword of the option strings, with its values, the code of a bad
// value and its report.  Keywords and values are compared whole.
constexpr OptionKeyword kKeywords[] = {
    {"FORM", OptionWord::Form, 10, "Invalid FORM specified: ", {"FORMATTED", "UNFORMATTED"}},
    {"STATUS", OptionWord::Status, 20, "Invalid STATUS specified: ",
     {"NEW", "OLD", "UNKNOWN", "SCRATCH"}},
    {"ACCESS", OptionWord::Access, 30, "Invalid ACCESS specified: ",
     {"SEQUENTIAL", "DIRECT", "APPEND"}},
    {"CARRIAGECONTROL", OptionWord::CarriageControl, 40, "Invalid CARRIAGECONTROL specified: ",
     {"FORTRAN", "LIST"}},
    {"RECL", OptionWord::Recl, 50, "Invalid RECL specified: ", {}},
    {"READONLY", OptionWord::Readonly, 0, "", {}},
    {"STATUS", OptionWord::CloseStatus, 10, "Invalid STATUS specified: ", {"KEEP", "DELETE"}},
};

}  // namespace

const OptionKeyword* find_option(CText keyword, bool close) {
  for (const OptionKeyword& k : kKeywords)
    if ((k.word == OptionWord::CloseStatus) == close && text_eq(keyword, CText(k.name))) return &k;
  return nullptr;
}

FixedText<kOptionValueLen> option_value(CText raw, bool* whole) {
  FixedText<kOptionValueLen> v;
  const int64_t first = nextc(raw, 1);
  if (first > 0) upper(v.view(), raw.sub(first, strlenb(raw)));
  if (whole != nullptr) *whole = strlen(raw) <= kOptionValueLen;
  return v;
}

bool accepts(const OptionKeyword& k, CText value) {
  for (std::string_view v : k.values)
    if (!v.empty() && text_eq(value, CText(v))) return true;
  return false;
}

void for_each_option(CText opts, FieldForm form, void (*act)(void* ctx, const OptionField&),
                     void* ctx) {
  const int64_t lend = strlenb(opts);
  const int64_t nline = 1;
  const int64_t mode = 1;  // the option-buffer form of QOR_PARSEBF
  int64_t pos = 1;
  while (pos <= lend) {
    const int64_t ifs = nextc(opts, pos);
    if (ifs == 0) break;
    int64_t keye = 0, iqs = 0, iqe = 0, ivs = 0, ive = 0, ife = 0, nerr = 0;
    if (form == FieldForm::Buffer)
      QOR_PARSEBF(opts.data(), &lend, &ifs, &keye, &iqs, &iqe, &ivs, &ive, &ife, &nline, &mode,
                  &nerr, opts.len());
    else
      QOR_PARSEDB(opts.data(), &lend, &ifs, &keye, &iqs, &iqe, &ivs, &ive, &ife, &nline, &nerr,
                  opts.len());
    OptionField f;
    if (form == FieldForm::Line && ife < ifs) {  // no equals sign: the parser reported it
      f.no_equals = true;
      act(ctx, f);
      break;
    }
    f.field = opts.sub(ifs, ife);
    int64_t kpos = 1;
    const CText key = opts.sub(ifs, keye);
    FixedText<kOptionKeyLen> word;
    getkeyw(word.view(), key, kpos);
    const int64_t end = nextb(word.cview(), 1);  // the character that ended the word
    upper(f.keyword.view(), end > 0 ? word.cview().sub(1, end - 1) : word.cview());
    if (ivs > 0 && ive >= ivs) f.value = opts.sub(ivs, ive);
    act(ctx, f);
    if (ife >= lend || opts.ch(ife + 1) != ',') break;
    pos = ife + 2;
  }
}

}  // namespace qor
