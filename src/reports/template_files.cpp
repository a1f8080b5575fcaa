// The files of a template report: the report format file and the INCLUDE
// stack of template files (at most 5 nested), the output file of OPEN and
// APPEND with CLOSE, the end of a file and of the report.
//
// Every file gets its own pool unit, taken when it is opened and returned
// when it is closed, so a template never writes over another routine's
// unit.  A template may read or write any file the user names except one
// the library holds: a file connected to a unit (the report files, the
// template files being read), the control files qor.ini, qor.msg and
// qor.dsp, and the data files the library has opened in this process (the
// problem parameters, the SET file, the LU and Jacobian data files).  Such
// a file is refused as a failed open, counted, with the open-failure box.
#include <cstdint>
#include <string>

#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/files.h"
#include "qor/symbols.h"
#include "reports/template_runner.h"
#include "runtime/file_layer.h"
#include "runtime/message.h"
#include "runtime/string_ops.h"

namespace qor::tmpl {

namespace {

constexpr CText kReadOnly = lit("STATUS=OLD, READONLY");
constexpr CText kKeep = lit("STATUS=KEEP");

void file_box(CText verb, CText name) {
  msg::Box b = box(msg::kError);
  fmt::Line(b.line()).a("  ").a(verb).a(" \"").a(name.trimmed()).a("\" report format file.");
  b.send("STD,OUT");
}

// A path, its user symbols replaced, split as QOR_EXTRACT splits it: the
// directory (delimiter included) and the rest; neither is cut.
struct PathParts {
  std::string dir;
  std::string part;
};
PathParts split(CText path) {
  const PathSplit s = split_path(path);
  const CText t(s.text);
  const int64_t ipos = s.state == PathSplit::State::Directory ? s.ipos : 0;
  return {t.sub(1, ipos).str(), t.from(ipos + 1).str()};
}

// Whether the last component of `file` is `base` (lower case), in any case.
bool has_name(CText file, CText base) {
  const std::string f = file.str();
  const size_t slash = f.find_last_of("/\\");
  const int64_t from = slash == std::string::npos ? 1 : static_cast<int64_t>(slash) + 2;
  FixedText<kNameLen> last;
  lower(last.view(), CText(f).from(from));
  return text_eq(last.cview(), base);
}

// Open `dir` + `name` + "." + `ext` on a new pool unit with the options
// given; the unit, or 0 when the pool is empty, the file is the library's
// or the open fails.
int64_t open_on_new_unit(CText dir, CText name, CText ext, CText opts) {
  if (library_file(CText(file_name(dir, name, ext)))) return 0;
  int64_t unit = 0;
  QORLUN("G", &unit, 1);
  if (unit == 0) return 0;
  int64_t ierr = 1;
  {
    io::UserFiles user;
    QOR_OPEN(&unit, dir.data(), name.data(), ext.data(), opts.data(), &ierr, dir.len(), name.len(),
             ext.len(), opts.len());
  }
  if (ierr == 0) return unit;
  QORLUN("F", &unit, 1);
  return 0;
}

// Close and give back the unit of a template file or of the output file;
// false when the close failed.
bool close_unit(int64_t& unit) {
  int64_t ierr = 0;
  QOR_CLOSE(&unit, kKeep.data(), &ierr, kKeep.len());
  QORLUN("F", &unit, 1);
  unit = 0;
  return ierr == 0;
}

void close_output(RunState& run) {
  if (run.nopen == 0) return;
  run.nopen = 0;
  run.curunt = run.rpt;
  if (!close_unit(run.outunt)) {
    run.count();
    file_box(lit("Closing"), run.outname.cview());
  }
}

}  // namespace

bool library_file(CText name) {
  // The name as the open will see it: its user symbols replaced.
  FixedText<255> substituted;
  int64_t nerr = 0;
  symbol(name, substituted.view(), nerr);
  const CText file = nerr == 0 ? substituted.cview().trimmed() : name.trimmed();
  if (file.len() == 0) return false;
  for (CText control : {lit("qor.ini"), lit("qor.msg"), lit("qor.dsp")})
    if (has_name(file, control)) return true;
  return io::unit_of_file(file.sv()) >= 0 || io::library_file(file.sv());
}

bool open_report_format(RunState& run, CText name) {
  Level& lv = run.levels[0];
  ltrim(lv.name.view(), name);
  // The lookup uses the whole path; only the name part is cut to 16.
  const PathParts p = split(name);
  const std::string& dir = p.dir;
  run.tpdir = CText(dir);
  run.tppart = CText(p.part).trimmed();
  const FixedText<kPartLen> part = run.tppart;
  const CText ext = lit("FMT");

  int64_t unit = 0, ival = -1, ierr = 0;
  char cval[1] = {' '};
  QOR_INQUIRE(&unit, dir.data(), part.c, ext.data(), "EXIST", cval, &ival, &ierr,
              static_cast<int64_t>(dir.size()), part.size(), ext.len(), 5, 1);
  if (ival == 0) return false;

  run.level = 1;
  lv.unit = open_on_new_unit(CText(dir), part.cview(), ext, kReadOnly);
  if (lv.unit != 0) return true;
  run.count();
  file_box(lit("Opening"), lv.name.cview());
  run.level = 0;
  return false;
}

void include_command(RunState& run) {
  if (run.level == kMaxLevels) {
    run.count();
    msg::Box b = box(msg::kError);
    fmt::Line(b.line())
        .a("  Reading format file \"")
        .a(run.cur().name.cview().trimmed())
        .a("\" on line ")
        .i(run.cur().lineno, 6);
    fmt::Line(b.line()).a("  Too many nested includes.  Maximum = ").i(kMaxLevels - 1, 2);
    b.send("STD,OUT");
    return;
  }
  ++run.level;
  Level& lv = run.cur();
  lv = Level{};
  ltrim(lv.name.view(), run.line.cview().sub(8, run.lend));
  const PathParts p = split(lv.name.cview());
  // Messages name the file last opened: the parts of the including file
  // stay when this one cannot be opened.
  const FixedText<kNameLen> last_dir = run.tpdir;
  const FixedText<kPartLen> last_part = run.tppart;
  run.tpdir = CText(p.dir);
  // The extension follows the last "." of the name part ("FMT" when none).
  FixedText<kPartLen> part{CText(p.part)};
  FixedText<kPartLen> ext(lit("FMT"));
  const int64_t dot = QOR_LINDEX(part.c, ".", part.size(), 1);
  if (dot > 0) {
    const CText after = CText(p.part).sub(dot + 1, dot + kPartLen).trimmed();
    if (after.len() > 0) ext = after;
    part.view().from(dot).blank();
  }
  run.tppart = part.cview();
  lv.unit = open_on_new_unit(CText(p.dir).trimmed(), part.cview(), ext.cview(), kReadOnly);
  if (lv.unit != 0) return;
  run.tpdir = last_dir;
  run.tppart = last_part;
  run.count();
  file_box(lit("Opening"), lv.name.cview());
  end_of_file(run);
}

void open_command(RunState& run, bool append) {
  const CText line = run.line.cview().sub(1, run.lend);
  const int64_t ieq = qindex(line, lit("="));
  const int64_t idot = qindex(line, lit("."));
  const int64_t from = ieq > 0 ? ieq + 1 : (append ? 7 : 5);
  const int64_t to = idot > 0 ? idot - 1 : run.lend;
  FixedText<kNameLen> spec;
  ltrim(spec.view(), line.sub(from, to));
  FixedText<kNameLen> ext(lit("UPT"));
  if (idot > 0 && idot < run.lend) ltrim(ext.view(), line.sub(idot + 1, run.lend));
  const PathParts p = split(spec.cview());
  close_output(run);
  run.outname = CText(p.part);

  // OPEN with nothing after it names no file: a failed open.
  int64_t unit = 0;
  if (CText(p.part).trimmed_len() > 0) {
    const CText dir = CText(p.dir).trimmed(), name = CText(p.part), x = ext.cview();
    CText opts = lit("STATUS=NEW");
    bool asked = true;
    if (append) {
      int64_t u = 0, ival = 0, ierr = 0;
      char cval[1] = {' '};
      QOR_INQUIRE(&u, dir.data(), name.data(), x.data(), "EXIST", cval, &ival, &ierr, dir.len(),
                  name.len(), x.len(), 5, 1);
      asked = ierr == 0;
      if (ival != 0) opts = lit("ACCESS=APPEND,STATUS=OLD");
    }
    if (asked) unit = open_on_new_unit(dir, name, x, opts);
  }
  if (unit != 0) {
    run.outunt = unit;
    run.curunt = unit;
    run.nopen = 1;
    return;
  }
  run.count();
  file_box(lit("Opening"), run.outname.cview());
  end_of_file(run);
}

void close_command(RunState& run) { close_output(run); }

bool end_of_file(RunState& run) {
  Level& lv = run.cur();
  if (lv.unit != 0 && !close_unit(lv.unit)) {
    run.count();
    file_box(lit("Closing"), lv.name.cview());
  }
  if (run.level > 1) {
    --run.level;
    return true;
  }
  close_output(run);
  run.level = 0;
  return false;
}

}  // namespace qor::tmpl
