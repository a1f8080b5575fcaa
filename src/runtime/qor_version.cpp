// QOR_VERSION: fill the version record and return the version text: the
// version number with two decimals in four columns, the version letter, a
// hyphen and the level in as many columns as it needs up to three ("3.50 -0").
#include <cstdint>

#include "common/blank_fill.h"
#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "qor/console.h"

extern "C" QOR_API void QOR_VERSION(char* TEXT,  // out: any length
                                    int64_t TEXT_len) noexcept {
  namespace b = qor::build;
  QORVER.VERNUM = b::kVersion;
  QORVER.VERYR = b::kYear;
  QORVER.VERLVL = b::kLevel;
  qor::blk::put(QORVER.VERMON, b::kMonth);
  QORVER.VERLET[0] = b::kLetter;
  QORVER.VERBLD = b::kBuild;

  const int64_t level = QORVER.VERLVL;
  const int width = level > 99 ? 3 : (level > 9 ? 2 : 1);
  qor::FixedText<32> field;
  qor::fmt::Line(field)
      .f(static_cast<double>(QORVER.VERNUM), 4, 2)
      .a(qor::ctext_of(QORVER.VERLET))
      .a("-")
      .i(level, width);
  qor::Text(TEXT, TEXT_len) = field.cview();
}
