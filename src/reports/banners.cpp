// The banners of the output set-up (banners.h): frame rows of "*", every
// other row with "*" in its first frame column and in column 80 and its
// text at a fixed column.
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "reports/banners.h"
#include "runtime/message.h"

namespace qor::reports {
namespace {

constexpr int64_t kWidth = 80;

// The supplier's notice: columns 14 to 64 of the long banners, 21 to 59 of
// the short ones.
constexpr CText kNotice = lit("Numerical software of the QOR project");

constexpr CText kSystem = lit("QOR OPTIMIZATION SYSTEM");
constexpr CText kSolver = lit("QOR OPTIMIZATION SOLVER");
constexpr CText kSolverTitle =
    lit("O P T I M I Z A T I O N   P R O B L E M   S O L V E R   S Y S T E M ");
constexpr CText kSparsityTitle =
    lit("M O D E L   S P A R S I T Y   D E T E C T I O N   S Y S T E M");
constexpr CText kSolutionReport =
    lit("O P T I M I Z A T I O N   P R O B L E M   S O L U T I O N   R E P O R T");
constexpr CText kActiveBoundsReport =
    lit("O P T I M I Z A T I O N   A C T I V E   B O U N D S   R E P O R T");
constexpr CText kModelReport = lit("M O D E L   R E P O R T");

// Lines of a banner one after the other in the message buffer, framed from
// column `first` (2 on the console, 1 in a file) to column 80.
class Banner {
 public:
  explicit Banner(int64_t first) : first_(first) {}

  void empty() { next(); }
  void frame() { next().sub(first_, kWidth).fill('*'); }
  // A row with its edges, blank inside; the line to put its text in.
  fmt::Line row() {
    const Text t = next();
    t.put(first_, '*');
    t.put(kWidth, '*');
    return fmt::Line(t, fmt::keep_contents);
  }
  void row_at(int64_t column, CText text) { row().t(column).a(text); }
  // The notice from `column`, with the version month and year on the long
  // banners.
  void notice(int64_t column, bool dated) {
    fmt::Line l = row();
    l.t(column).a(kNotice);
    if (dated) l.t(65).aw(ctext_of(QORVER.VERMON), 3).t(69).i(QORVER.VERYR, 4);
  }

 private:
  Text next() {
    const Text t = msg::buffer_line(++used_).sub(1, kWidth);
    msg::buffer_line(used_).blank();
    return t;
  }
  int64_t first_;
  int64_t used_ = 0;
};

}  // namespace

void compose_console_banner(ConsoleBanner form, CText version) {
  Banner b(2);
  b.empty();
  b.empty();
  b.frame();
  b.row();
  b.row();
  b.row_at(29, kSystem);
  b.row();
  if (form == ConsoleBanner::solver)
    b.row_at(8, kSolverTitle);
  else
    b.row_at(12, kSparsityTitle);
  b.row();
  b.notice(14, true);
  if (form == ConsoleBanner::solver)
    b.row().t(35).a("Version").t(43).f(QORVER.VERNUM, 4, 2).aw(ctext_of(QORVER.VERLET), 1);
  else
    b.row().t(35).a("Version").t(43).aw(version, 16);
  b.row().t(36).a("Build").t(42).i(QORVER.VERBLD, 6);
  b.row();
  b.frame();
}

void compose_long_banner(ReportFile file, CText version) {
  Banner b(1);
  b.frame();
  b.row();
  b.row();
  b.row_at(29, kSystem);
  b.row();
  switch (file) {
    case ReportFile::solver: b.row_at(6, kSolutionReport); break;
    case ReportFile::active_bounds: b.row_at(9, kActiveBoundsReport); break;
    case ReportFile::model: b.row_at(29, kModelReport); break;
  }
  b.row();
  b.notice(14, true);
  b.row().t(35).a("Version").t(43).aw(version, 16);
  b.row().t(35).a("Build").t(41).i(QORVER.VERBLD, 6);
  b.row();
  b.frame();
}

void compose_short_banner(ReportFile file) {
  const bool solver = file == ReportFile::solver;
  Banner b(1);
  b.frame();
  b.row();
  if (!solver) b.row();
  b.row_at(29, kSolver);
  b.row();
  b.row_at(solver ? 6 : 9, solver ? kSolutionReport : kActiveBoundsReport);
  b.row();
  b.notice(21, false);
  b.row();
  b.frame();
}

}  // namespace qor::reports
