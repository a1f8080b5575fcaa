// Composition of messages in the shared message buffer QORLIN and their
// dispatch to a channel list through QOR_WRITE.
//
// A box fills consecutive lines of the buffer:
//
//   an empty line                                  (unless lead_blank is off)
//   <edge>----- TITLE -----<edge>                  the title frame
//   an empty line
//   the message lines, an empty line between paragraphs
//   an empty line
//   <edge>-----------------<edge>                  the closing frame
//
// Column 1 of every line is the control character (a blank).  The frame
// begins after `indent` blanks, that is in column indent + 1; message text
// begins `text_indent` columns further on.  So the usual box, frame in column
// 16 and text two columns inside it, is indent 15 and text_indent 2; a box
// whose texts carry their own leading blanks uses text_indent 0.
//
//   qor::msg::Box box(qor::msg::kError, {.width = 52, .indent = 5, .text_indent = 0});
//   box.text("   Error opening file \"x.dat\".");
//   qor::fmt::Line(box.line()).a("   Length :").i(n, 6);
//   box.send("STD");
//
// A line past the end of the buffer is dropped, and one line on unit 20
// names it (see buffer_line).
#ifndef QOR_RUNTIME_MESSAGE_H
#define QOR_RUNTIME_MESSAGE_H

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ftext.h"

namespace qor::msg {

// Titles of the frames.
inline constexpr std::string_view kError = "ERROR";
inline constexpr std::string_view kWarning = "WARNING";
inline constexpr std::string_view kInformation = "INFORMATION";
inline constexpr std::string_view kInformationMixed = "Information";
inline constexpr std::string_view kDebug = "DEBUG";
inline constexpr std::string_view kTrace = "TRACE";

// A frame line of `width` characters: `edge`, a run of "-", the title between
// single blanks, a run of "-", `edge`; with an empty title, `edge`, dashes,
// `edge`.  The first run has `left` dashes; a negative `left` centres the
// title, the odd dash going to the first run ("+---------------------- ERROR
// ---------------------+" at width 52).  A frame too narrow for its title is
// cut to `width`; a width below 1 gives an empty text.
std::string frame_line(CText title, int64_t width, char edge = '+', int64_t left = -1);

struct BoxLayout {
  int64_t width = 53;        // width of the title frame
  char edge = '+';           // first and last character of a frame ("+" or "|")
  int64_t indent = 15;       // blanks before the frame
  int64_t text_indent = 2;   // columns from the frame's first column to the text
  int64_t title_left = -1;   // dashes before the title; negative: centred
  int64_t close_width = 0;   // width of the closing frame; 0: as the title frame
  bool lead_blank = true;    // an empty line before the title frame
  int64_t first_line = 1;    // buffer line of the box's first line
};

class Box {
 public:
  // Writes the opening lines (empty line, title frame, empty line).
  explicit Box(CText title, const BoxLayout& layout = {});

  // One message line holding `s` from the text column.
  Box& text(CText s);
  // A new blank message line: its view from the text column to its end.
  Text line();
  // A new blank message line, whole (column 1 on), for a layout of its own.
  Text whole_line();
  // An empty line (between paragraphs).
  Box& blank();

  // Add the empty line and the closing frame.  A second call does nothing.
  Box& close();
  // close(), then send the buffer to `channels` (which frees it).
  void send(CText channels);

  // Buffer line that the next line of the box will take.
  int64_t next_line() const { return next_; }

 private:
  Text take_line();
  BoxLayout layout_;
  int64_t next_;
  bool closed_ = false;
};

// Line i (1 to 40) of the message buffer.  Any other i is a defect of the
// caller: the view is empty (nothing written to it is kept) and one line on
// unit 20 names the line number.
Text buffer_line(int64_t i);
// Send the whole buffer (40 lines) to the channel list; the buffer is free
// afterwards.
void send(CText channels);
// Free every line of the buffer without writing.
void clear();

}  // namespace qor::msg

#endif
