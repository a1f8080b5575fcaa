// QOR_PLTRPT: the template report of a problem.  At the final report
// (stage 5) the report format file <problem path>.FMT, when there is one, is
// read line by line and its commands carried out: text, page breaks and
// echoes, output files and included templates, the field picture, the
// attribute list and lines of model values.  Output goes to the model
// report unit RPT, or to the output file the template opened.
//
// Every line is read as 132 characters and left-trimmed; a blank line and a
// line whose first character is "!" are skipped, and elsewhere a "!" outside
// single quotes ends the command.  The command is known by the first
// letters of its word (TEXTILE is TEXT).  Every counted error adds 1 to
// ISTAT, the caller's copy of the stage.
//
// Each file level and the output file get a pool unit of their own, taken
// when needed and returned at the end; a template may not open a file the
// library holds (template_files.cpp).
#include <cstdint>
#include <limits>

#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/reports.h"
#include "qor/symbols.h"
#include "reports/template_runner.h"
#include "runtime/message.h"
#include "runtime/string_ops.h"

namespace qor::tmpl {

void RunState::count() const {
  if (*istat < std::numeric_limits<int64_t>::max()) ++*istat;
}

void RunState::reset(int64_t* stage, int64_t rpt_unit) {
  *this = RunState{};
  istat = stage;
  rpt = rpt_unit;
  curunt = rpt_unit;
  attlst[0] = lit("VAL");
  nattr = 1;
  getattr = reports::state().stages.getattr;
}

void put_line(const RunState& run, CText text) { io::write_record(run.curunt, text); }

msg::Box box(CText title) {
  // The two frames: "+---------------------- ERROR ---------------------+"
  // and "+-------------------- WARNING ---------------------+".
  const int64_t left = title.sv() == msg::kWarning ? 20 : 22;
  return msg::Box(title, {.width = 52, .indent = 5, .text_indent = 0, .title_left = left});
}

void where_line(msg::Box& b, const RunState& run) {
  fmt::Line(b.line())
      .a("  on line ")
      .i(run.cur().lineno, 5)
      .a(" of file ")
      .a(run.tppart.cview().trimmed())
      .a(".fmt");
}

void command_word(CText s, Text word) {
  word.blank();
  upper(word.sub(1, 9), s.sub(1, 9));
}

namespace {

// The keywords in the order they are tried, with the letters compared.
enum class Command { text, page, close, echo, trace, skip, deli, encl, open, append, include,
                     format, attribute, write };
struct Keyword {
  const char* word;
  int64_t letters;
  Command command;
};
constexpr Keyword kKeywords[] = {
    {"TEXT", 4, Command::text},       {"PAGE", 4, Command::page},
    {"CLOSE", 5, Command::close},     {"ECHO", 4, Command::echo},
    {"TRAC", 4, Command::trace},      {"SKIP", 4, Command::skip},
    {"DELI", 4, Command::deli},       {"ENCL", 4, Command::encl},
    {"OPEN", 4, Command::open},       {"APPEND", 6, Command::append},
    {"INCLUDE", 7, Command::include}, {"FORMAT", 6, Command::format},
    {"ATTRIBUTE", 9, Command::attribute}, {"WRITE", 5, Command::write},
};

const Keyword* find_keyword(CText word) {
  for (const Keyword& k : kKeywords)
    if (word.sub(1, k.letters).sv() == std::string_view(k.word)) return &k;
  return nullptr;
}

void unrecognized_command(const RunState& run) {
  msg::Box b = box(msg::kError);
  fmt::Line(b.line())
      .a("  Unrecognized command \"")
      .a(run.as_read.cview().trimmed())
      .a("\" specified");
  where_line(b, run);
  b.send("STD,OUT,RPT");
}

void carry_out(RunState& run, const Keyword* k) {
  if (k == nullptr) return unrecognized_command(run);
  switch (k->command) {
    case Command::text: return text_command(run);
    case Command::page: return page_command(run);
    case Command::close: return close_command(run);
    case Command::echo: return echo_command(run, run.echo);
    case Command::trace: return echo_command(run, run.trace);
    case Command::skip: return skip_command(run);
    case Command::deli: return char_command(run, run.delich);
    case Command::encl: return char_command(run, run.enclch);
    case Command::open: return open_command(run, false);
    case Command::append: return open_command(run, true);
    case Command::include: return include_command(run);
    case Command::format: return scan_format(run.line.cview(), run.fields);
    case Command::attribute: return attribute_command(run);
    case Command::write: return write_command(run);
  }
}

// A record that cannot be read ends its file, counted, with a box.
void read_failure(const RunState& run) {
  run.count();
  msg::Box b = box(msg::kError);
  fmt::Line(b.line()).a("  Reading \"").a(run.cur().name.cview().trimmed()).a(
      "\" report format file.");
  b.send("STD,OUT");
}

// The line loop, from the first line of the report format file to the end
// of the report.
void read_lines(RunState& run) {
  while (run.level > 0) {
    const int st = io::read_record(run.cur().unit, run.as_read.view());
    if (st != 0) {
      if (st != io::kEof) read_failure(run);
      end_of_file(run);
      continue;
    }
    if (run.echo) put_line(run, run.as_read.cview().trimmed());
    ltrim(run.line.view(), run.as_read.cview());
    command_word(run.line.cview(), run.word.view());
    Level& lv = run.cur();
    if (lv.lineno < std::numeric_limits<int64_t>::max()) ++lv.lineno;

    run.len = run.line.cview().trimmed_len();
    if (run.len == 0) continue;
    const int64_t bang = qindex(run.line.cview().sub(1, run.len), lit("!"));
    if (bang == 1) continue;
    run.lend = bang > 0 ? bang - 1 : run.len;
    carry_out(run, find_keyword(run.word.cview()));
  }
}

void no_template_name() {
  msg::Box b = box(msg::kWarning);
  b.text("  No format file specified for QOR report generator ");
  b.text("  QOR report cannot generated.");
  b.send("STD,OUT");
}

// Every unit of the run back to the pool, its file closed: the way out
// when the run stops early (out of memory).
void give_back_units(RunState& run) {
  for (Level& lv : run.levels) {
    if (lv.unit == 0) continue;
    io::close(lv.unit);
    QORLUN("F", &lv.unit, 1);
  }
  if (run.outunt != 0) {
    io::close(run.outunt);
    QORLUN("F", &run.outunt, 1);
  }
  run.level = 0;
}

void run_template(RunState& run, CText name) {
  if (strlen(name) == 0) return no_template_name();
  if (!open_report_format(run, name)) return;
  read_lines(run);
}

}  // namespace
}  // namespace qor::tmpl

extern "C" QOR_API void QOR_PLTRPT(const char* NAME,  // in: problem path
                                   int64_t* ISTAT,    // in/out: report stage; counted errors added
                                   int64_t NAME_len) noexcept {
  if (*ISTAT != 5) return;
  qor::tmpl::RunState run;
  qor::guard(
      "QOR_PLTRPT",
      [&] {
        run.reset(ISTAT, QOR_INT("RPT", 3));
        qor::tmpl::run_template(run, qor::CText(NAME, NAME_len));
        qor::tmpl::give_back_units(run);
      },
      [&] {
        run.count();
        qor::tmpl::give_back_units(run);
      });
}
