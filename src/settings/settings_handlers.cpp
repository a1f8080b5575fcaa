// The keyword lines that the settings reader does not store through a table
// row: Solution Mode (one word sets three options), the obsolete Work Space
// keyword, the Active and Inactive Models unit lists and the SET lines that
// define user symbols.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "common/data_blocks.h"
#include "common/field_parse.h"
#include "platform/edit.h"
#include "qor/files.h"
#include "runtime/string_ops.h"
#include "runtime/symbol_value.h"
#include "settings/case_slots.h"
#include "settings/settings_reader.h"
#include "settings/unit_lookup.h"

namespace qor::settings {

namespace {

// ---- Solution Mode -----------------------------------------------------------

constexpr int64_t kCurrent = std::numeric_limits<int64_t>::min();  // keep the active value

struct ModeWord {
  std::string_view text;
  bool prefix;  // the value only has to begin with the text
  int64_t mode, irdcas, irdmvu;
};

constexpr ModeWord kModeWords[] = {
    {"OFFLINE", false, 0, 0, 0},
    {"OFF-LINE", false, 0, 0, 0},
    {"OFFLINE:B", false, 0, 1, kCurrent},
    {"OFF-LINE:B", false, 0, 1, kCurrent},
    {"ONLINE", false, 1, kCurrent, kCurrent},
    {"ON-LINE", false, 1, kCurrent, kCurrent},
    {"ONLINE:B", false, 2, kCurrent, kCurrent},
    {"ON-LINE:B", false, 2, kCurrent, kCurrent},
    {"ONLINE:C", false, 3, kCurrent, kCurrent},
    {"ON-LINE:C", false, 3, kCurrent, kCurrent},
    {"UPDA", true, 0, kCurrent, 1},
};

// ---- Unit lists ----------------------------------------------------------------

constexpr int64_t kUnitNameLen = 32;

// Mark units first..last, when that is a range of the activity string.
void mark_range(int64_t first, int64_t last, char mark) {
  if (first < 1 || last < first || last > qor::NU) return;
  std::fill(QORMDA.MODACT + (first - 1), QORMDA.MODACT + last, mark);
}

void model_not_found(ReadContext& ctx, CText name) {
  ++ctx.errors;
  msg::Box box = read_error_box(ctx, kInvalidDataLine);
  fmt::Line(box.line()).a("  Model name \"").aw(name, kUnitNameLen).a("\" NOT found.");
  box.blank();
  box.text(kDataAction);
  box.send("STD");
}

void model_count(ReadContext& ctx, int64_t n) {
  ++ctx.errors;
  msg::Box box = read_error_box(ctx, kInvalidDataLine);
  fmt::Line(box.line()).a("  Number of models must be between 1 and ").i(qor::NU, 6);
  fmt::Line(box.line()).a("  Number of models = ").i(n, 6);
  box.blank();
  box.text(kDataAction);
  box.send("STD");
}

// One name of a list: a plant, a unit, or a range of units first.last (or
// first..last).
void mark_name(ReadContext& ctx, CText name, char mark) {
  int64_t dot = 0;
  for (int64_t i = 1; i <= name.len() && dot == 0; ++i)
    if (name.ch(i) == '.') dot = i;
  if (dot == 0) {
    const UnitRange plant = pltidx(name, 1);
    if (plant.first != -1 || plant.last != -1) {
      mark_range(plant.first, plant.last, mark);
      return;
    }
    const int64_t unit = mdlidx(name, 1);
    if (OPTPBS.PBS == 10) return;
    if (unit >= 1 && unit <= qor::NU)
      mark_range(unit, unit, mark);
    else
      model_not_found(ctx, name);
    return;
  }
  const int64_t rest = name.ch(dot + 1) == '.' ? dot + 2 : dot + 1;
  mark_range(mdlidx(name.sub(1, dot - 1), 1), mdlidx(name.from(rest), 1), mark);
}

// ---- User symbols ------------------------------------------------------------------

void too_many_symbols(CText name) {
  msg::Box box(msg::kError, box_layout());
  fmt::Line(box.line()).a("  Error setting qor symbol \"").a(name).a("\".");
  box.blank();
  fmt::Line(box.line()).a("  Maximum number of QOR symbols (").i(kMaxSymbols, 8).a(") exceeded.");
  box.send("STD");
}

void symbol_overflow(const ReadContext& ctx, CText name) {
  msg::Box box(msg::kError, box_layout());
  fmt::Line(box.line())
      .a("  Symbol data buffer overflowed reading file \"")
      .a(ctx.fname.cview().trimmed())
      .a("\"");
  fmt::Line(box.line()).a("  User QOR symbol \"").aw(name, 12).a("\" is ignored.");
  box.send("STD");
}

void invalid_symbol_line(ReadContext& ctx, std::string_view own) {
  ++ctx.errors;
  msg::Box box = read_error_box(ctx, kInvalidDataLine);
  box.text(own);
  box.send("STD");
}

int64_t value_end(int64_t k) { return k > 0 ? QORSYM.ISYMND[k - 1] : 0; }

// Remove symbol k (0-based): the later values move down over its value, the
// later entries down by one, the freed end of the values is blanked.
void remove_symbol(int64_t k) {
  const int64_t n = QORSYM.NSYM;
  const int64_t from = value_end(k), to = QORSYM.ISYMND[k], total = value_end(n);
  const int64_t len = to - from;
  std::memmove(QORSYM.SYMVAL + from, QORSYM.SYMVAL + to, static_cast<size_t>(total - to));
  std::memset(QORSYM.SYMVAL + (total - len), ' ', static_cast<size_t>(len));
  for (int64_t j = k + 1; j < n; ++j) {
    std::memcpy(QORSYM.SYMNAM[j - 1], QORSYM.SYMNAM[j], kSymNameLen);
    QORSYM.ISYMND[j - 1] = QORSYM.ISYMND[j] - len;
  }
  std::memset(QORSYM.SYMNAM[n - 1], ' ', kSymNameLen);
  QORSYM.ISYMND[n - 1] = 0;
  QORSYM.NSYM = n - 1;
}

bool symbol_applies(ReadContext& ctx) {
  const KeywordLine& l = ctx.line;
  if (CText(l.keyw[2], 2).sv() != "IN") return true;
  const int64_t code = QOR_OPSYS(l.keyw[3], kKeyWordLen);
  if (code == -1) {
    invalid_symbol_line(ctx, "  Invalid operating system specified      ");
    return false;
  }
  return code == 0 || code == symbol_value("IOPS");
}

}  // namespace

void solution_mode(ReadContext& ctx) {
  const CText v = ctx.value.cview().trimmed();
  for (const ModeWord& w : kModeWords) {
    const bool agrees = w.prefix ? v.sub(1, static_cast<int64_t>(w.text.size())).sv() == w.text
                                 : v.sv() == w.text;
    if (!agrees) continue;
    const int64_t irdcas = w.irdcas == kCurrent ? OPTRDF.IRDCAS : w.irdcas;
    const int64_t irdmvu = w.irdmvu == kCurrent ? OPTRDF.IRDMVU : w.irdmvu;
    put(&OPTMOD.MODE, qslot::MODE, w.mode, ctx.column);
    put(&OPTRDF.IRDCAS, qslot::IRDCAS, irdcas, ctx.column);
    put(&OPTRDF.IRDMVU, qslot::IRDMVU, irdmvu, ctx.column);
    return;
  }
  invalid_data(ctx);
}

void obsolete_work_space(ReadContext&) {
  msg::Box box(msg::kInformationMixed, box_layout(18));
  box.text("  Parameter Work Space is an obsolete parameter ");
  box.blank();
  box.text("  Use \"LU Factorization Work Space\" instead");
  box.send("STD");
}

void unit_list(ReadContext& ctx, bool inactive) {
  const char mark = inactive ? '*' : ' ';
  if (ctx.value.ch(1) == '*') {
    std::fill(std::begin(QORMDA.MODACT), std::end(QORMDA.MODACT), mark);
    skip_continuation(ctx);
    return;
  }
  std::string names(static_cast<size_t>(qor::NU * kUnitNameLen), ' ');  // NU names of 32
  const LineColumns& c = ctx.line.cols;
  parse::ListCursor list{ctx.lun, ctx.line.buf.view(), c.ilend, ctx.nline, c.ivs, c.ive};
  const TextArray entries(names.data(), kUnitNameLen);
  const int64_t n = parse::read_names(list, entries, qor::NU, ctx.errors);
  ctx.nline = list.nline;
  if (n < 1 || n > qor::NU) {
    model_count(ctx, n);
    return;
  }
  for (int64_t i = 1; i <= n; ++i) mark_name(ctx, entries(i), mark);
}

void set_symbol(ReadContext& ctx) {
  if (!symbol_applies(ctx)) {
    skip_continuation(ctx);
    return;
  }
  // The name: from the first visible character after SET to the next blank.
  const CText buf = ctx.line.buf.cview();
  const int64_t after_set = nextb(buf, ctx.line.cols.ifs);
  const int64_t start = after_set > 0 ? nextc(buf, after_set) : 0;
  const int64_t end = start > 0 ? nextb(buf, start) : 0;
  if (end == 0) {
    invalid_symbol_line(ctx, "  Invalid QOR symbol specified            ");
    skip_continuation(ctx);
    return;
  }
  const FixedText<kSymNameLen> name(buf.sub(start, end - 1));
  if (QORSYM.NSYM >= kMaxSymbols) {
    too_many_symbols(buf.sub(start, end - 1));
    skip_continuation(ctx);
    return;
  }

  // The value is read aside, its references replaced by the symbols defined
  // before this line, and enters the table only when it is whole.
  std::string value(static_cast<size_t>(kSymValLen + kLineLen + 1), ' ');
  const LineColumns& c = ctx.line.cols;
  parse::ListCursor list{ctx.lun, ctx.line.buf.view(), c.ilend, ctx.nline, c.ivs, c.ive};
  const int64_t before = ctx.errors;
  const int64_t len =
      parse::read_buf(list, Text(value.data(), static_cast<int64_t>(value.size())), ctx.errors);
  ctx.nline = list.nline;
  const int64_t n = QORSYM.NSYM;
  const int64_t start_col = value_end(n);
  if (start_col + len > kSymValLen) {
    if (ctx.errors == before) ++ctx.errors;
    symbol_overflow(ctx, name.cview());
    return;
  }
  if (ctx.errors != before) return;  // reported by the list reader

  std::memcpy(QORSYM.SYMVAL + start_col, value.data(), static_cast<size_t>(len));
  std::memcpy(QORSYM.SYMNAM[n], name.c, kSymNameLen);
  QORSYM.ISYMND[n] = start_col + len;
  QORSYM.NSYM = n + 1;
  for (int64_t k = 0; k < n; ++k)
    if (std::memcmp(QORSYM.SYMNAM[k], name.c, kSymNameLen) == 0) {
      remove_symbol(k);
      break;
    }
}

}  // namespace qor::settings
