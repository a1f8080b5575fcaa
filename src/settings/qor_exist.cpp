// QOR_EXIST: the check of a model-file extension.  MPD, MVD, PPD and PBD
// (compared on their first three characters, left-trimmed and upper-cased)
// pass without a word; any other extension writes the illegal-extension
// lines on STD.  The answer is false either way.
#include <cstdint>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/ppd.h"
#include "runtime/file_layer.h"
#include "runtime/message.h"
#include "runtime/string_ops.h"

namespace {

void check_extension(qor::CText ext_in) {
  qor::FixedText<qor::kFileNameLen> ext;
  qor::ltrim(ext.view(), ext_in);
  qor::upper(ext.view(), ext.cview());
  for (const char* known : {"MPD", "MVD", "PPD", "PBD"})
    if (qor::text_eq(ext.sub(1, 3), known)) return;
  qor::fmt::Line(qor::msg::buffer_line(1))
      .a("  << ERROR: ILLEGAL EXTENSION ")
      .a(ext.cview().trimmed());
  qor::fmt::Line(qor::msg::buffer_line(2)).a("     TESTED FOR IN QOR_EXIST.          >>");
  qor::msg::send("STD");
}

}  // namespace

extern "C" QOR_API int64_t QOR_EXIST(const char* NAME,  // in: not used
                                     const char* EXT,   // in: the extension
                                     int64_t NAME_len, int64_t EXT_len) noexcept {
  (void)NAME;
  (void)NAME_len;
  check_extension(qor::CText(EXT, EXT_len));
  return qor::logical(false);
}
