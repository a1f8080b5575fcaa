// The box builder and the dispatch of the shared message buffer (see
// message.h for the layout of a box).
//
// A line addressed outside the 40 lines of the buffer is a defect of its
// caller: its text is dropped, and one line on unit 20 names the line
// number, so the loss is seen.
#include "runtime/message.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/data_blocks.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/messages.h"

namespace qor::msg {

std::string frame_line(CText title, int64_t width, char edge, int64_t left) {
  if (width < 1) return std::string();
  std::string f(1, edge);
  if (title.empty()) {
    f.append(static_cast<size_t>(std::max<int64_t>(width - 2, 0)), '-');
  } else {
    const int64_t dashes = std::max<int64_t>(width - 4 - title.len(), 0);
    const int64_t first = left < 0 ? (dashes + 1) / 2 : std::min(left, dashes);
    f.append(static_cast<size_t>(first), '-');
    f.push_back(' ');
    f.append(title.sv());
    f.push_back(' ');
    f.append(static_cast<size_t>(dashes - first), '-');
  }
  if (width > 1) f.push_back(edge);
  if (static_cast<int64_t>(f.size()) > width) f.resize(static_cast<size_t>(width));
  return f;
}

namespace {

// The line on unit 20 for a line outside the buffer; composed in a fixed
// text, so it needs no memory.
void report_outside(int64_t i) noexcept {
  FixedText<96> line;
  fmt::Line(line)
      .a("Message buffer: line ")
      .i(i, 0)
      .a(" is outside lines 1 to ")
      .i(kMsgLines, 0)
      .a("; its text is lost");
  io::write_record(io::kLastResortUnit, line.cview().trimmed());
  io::flush(io::kLastResortUnit);
}

}  // namespace

Text buffer_line(int64_t i) {
  if (i < 1 || i > kMsgLines) {
    report_outside(i);
    return Text();  // nothing can be stored in it
  }
  return Text(QORLIN.LINE[i - 1], kMsgWidth);
}

void send(CText channels) {
  const int64_t n = kMsgLines;
  QOR_WRITE(channels.data(), QORLIN.LINE[0], &n, channels.len(), kMsgWidth);
}

void clear() { send("INIT"); }

Box::Box(CText title, const BoxLayout& layout) : layout_(layout), next_(layout.first_line) {
  if (layout_.close_width <= 0) layout_.close_width = layout_.width;
  if (layout_.lead_blank) blank();
  whole_line().from(layout_.indent + 1) =
      CText(frame_line(title, layout_.width, layout_.edge, layout_.title_left));
  blank();
}

Text Box::take_line() {
  const Text t = buffer_line(next_++);
  t.blank();
  return t;
}

Text Box::whole_line() { return take_line(); }

Text Box::line() { return take_line().from(layout_.indent + 1 + layout_.text_indent); }

Box& Box::text(CText s) {
  line() = s;
  return *this;
}

Box& Box::blank() {
  take_line();
  return *this;
}

Box& Box::close() {
  if (closed_) return *this;
  closed_ = true;
  blank();
  whole_line().from(layout_.indent + 1) =
      CText(frame_line(CText(), layout_.close_width, layout_.edge));
  return *this;
}

void Box::send(CText channels) {
  close();
  qor::msg::send(channels);
}

}  // namespace qor::msg
