// The feasibility slacks of soft bounds in the initial-point check: the
// usable count, the reset, the activation and the table (see
// feasibility_slacks.h).
#include "host/feasibility_slacks.h"

#include <algorithm>
#include <cstdint>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/views.h"
#include "qor/problem_setup.h"
#include "runtime/message.h"

namespace qor::host {

namespace {

constexpr double kPenalty = 1e6;   // coefficient of an activated slack
constexpr double kOpen = 1e20;     // the open upper bound of s+
constexpr int kDescLen = 30;  // columns of the table
constexpr int kValueWidth = 12;
constexpr int kLabelLen = 7;

// Lines of the message buffer for a text of any length: when the buffer is
// full it is sent and filled again from line 1.
class BufferedLines {
 public:
  explicit BufferedLines(CText channels) : channels_(channels) {}
  Text next() {
    if (next_ > kMsgLines) flush();
    const Text t = msg::buffer_line(next_++);
    t.blank();
    return t;
  }
  void flush() {
    if (next_ > 1) msg::send(channels_);
    next_ = 1;
  }

 private:
  CText channels_;
  int64_t next_ = 1;
};

// A blank and a run of dashes under each column of the table.
void rule_line(Text t) {
  fmt::Line line(t);
  for (int width : {kDescLen, kValueWidth, kValueWidth, kValueWidth, kLabelLen}) {
    line.a(" ");
    for (int c = 0; c < width; ++c) line.a("-");
  }
}

// The largest usable count for n variables.
int64_t slack_limit(int64_t n) { return std::min(kMaxSoftBounds, std::max<int64_t>(n, 0) / 3); }

void set_letters(const SlackArrays& a, int64_t j, char first, char second) {
  a.prbtyp(a.ivusr(j)) = CText(&first, 1);
  a.spctyp(a.ivusr(j)) = CText(&second, 1);
}

}  // namespace

int64_t usable_slack_count(int64_t n) {
  const int64_t nslk = QORSBD.NSLK;
  return (nslk >= 0 && nslk <= slack_limit(n)) ? nslk : 0;
}

void warn_unusable_slack_count(int64_t n) {
  msg::buffer_line(1).blank();
  fmt::Line(msg::buffer_line(2))
      .a(" WARNING : The number of soft bounds NSLK = ")
      .i(QORSBD.NSLK, 0)
      .a(" lies outside");
  fmt::Line(msg::buffer_line(3))
      .a(" 0 to min(1500, N/3) = ")
      .i(slack_limit(n), 0)
      .a(": no feasibility slack is used.");
  msg::send("STD,ACT");
}

void reset_slacks(int64_t nslk) {
  const Vec<double> target(QORSBD.SBTGT), coef(QORSBD.SBCOF), weight(QORSBD.SBWGT);
  const Vec<int64_t> islk(QORSBD.ISLK);
  for (int64_t k = 1; k <= nslk; ++k) {
    if (QORFVR.MVDV < 3) weight(k) = 1.0;
    coef(k) = 0.0;
    coef(nslk + k) = 0.0;
    target(k) = 0.0;
    if (islk(k) > 0) islk(k) = -islk(k);
  }
}

void activate_slack(const SlackArrays& a, int64_t nslk, BoundSide side, int64_t k, int64_t i) {
  const bool lower = side == BoundSide::Lower;
  const int64_t j = lower ? a.ilb(i) : a.iub(i);
  QORSBD.ISLK[k - 1] = j;

  const int64_t minus = a.n - nslk + k, plus = a.n - 2 * nslk + k;  // s-(k), s+(k)
  int64_t il = 0, iu = 0;
  QOR_BNDIDX(&a.nlb, &a.nub, a.ilb.data(), a.iub.data(), &minus, &il, &iu);
  if (il > 0) a.bl(il) = 0.0;
  if (a.x(minus) < 0.0) a.x(minus) = 0.0;
  QOR_BNDIDX(&a.nlb, &a.nub, a.ilb.data(), a.iub.data(), &plus, &il, &iu);
  if (iu > 0) a.bu(iu) = kOpen;
  a.fixflg(plus) = " ";
  // The slack that measures the violation is the decision variable.
  set_letters(a, minus, 'B', lower ? 'B' : ' ');
  set_letters(a, plus, 'B', lower ? ' ' : 'B');

  const Vec<double> target(QORSBD.SBTGT), coef(QORSBD.SBCOF);
  if (lower) {
    target(k) = a.bl(i);
    coef(nslk + k) = kPenalty;
    a.bl(i) = a.x(j);
  } else {
    target(k) = a.bu(i);
    coef(k) = kPenalty;
    a.bu(i) = a.x(j);
  }
}

void report_slacks(const SlackArrays& a, int64_t nslk, CTextArray xdesc) {
  const Vec<const double> target(QORSBD.SBTGT), coef(QORSBD.SBCOF);
  const Vec<const int64_t> islk(QORSBD.ISLK);
  BufferedLines out("STD,ACT");
  bool first = true;
  for (int64_t k = 1; k <= nslk; ++k) {
    const int64_t j = islk(k);
    if (j <= 0) continue;
    if (first) {
      out.next();
      out.next();
      fmt::Line(out.next())
          .a(" Decsription                        Value   ")
          .a("    Target      Violation   Bound");
      rule_line(out.next());
      first = false;
    }
    double violation = 0.0;
    CText label("       ");  // kLabelLen characters
    if (coef(k) != 0.0) {
      violation = a.x(j) - target(k);
      label = " Upper ";
    } else if (coef(nslk + k) != 0.0) {
      violation = a.x(j) - target(k);
      label = " Lower ";
    }
    FixedText<kDescLen> desc(xdesc(a.ivusr(j)));
    fmt::Line(out.next())
        .a(" ")
        .a(desc)
        .x(1).d(a.x(j), kValueWidth, 5, 1)
        .x(1).d(target(k), kValueWidth, 5, 1)
        .x(1).d(violation, kValueWidth, 5, 1)
        .x(1).a(label);
  }
  out.next();
  out.flush();
}

}  // namespace qor::host
