// The box builder: frame lines against the exact frames that messages use,
// the layout of a box in the message buffer, and a box sent to a unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "message_fixture.h"
#include "platform/edit.h"
#include "runtime/message.h"

namespace {

using qor_test::MessageChannels;
using Records = std::vector<std::string>;
namespace msg = qor::msg;

// The expected frames follow one sum: two characters go to the edges, the title takes its length
// plus a blank on either side, and dashes fill the rest. ERROR at width 52 leaves 52 - 2 - 7 = 43
// dashes, 22 before the title and 21 after it. An empty title takes no blanks, so a closing frame
// of width 18 holds 16 dashes.
TEST(FrameLine, ExactFrames) {
  struct Case {
    const char* title;
    int64_t width;
    char edge;
    int64_t left;  // -1: centred
    const char* expect;
  };
  // The width wins over the title and over the run of dashes. ERROR at width 12 has room for 12 -
  // 2 - 7 = 3 dashes, so the asked run of 10 shrinks to 3. INFORMATION at width 10 is cut itself
  // and the closing edge is lost with it; width 0 gives an empty text.
  const Case cases[] = {
      // Centred titles: the odd dash goes before the title.
      {"ERROR", 52, '+', -1, "+---------------------- ERROR ---------------------+"},
      {"ERROR", 53, '+', -1, "+---------------------- ERROR ----------------------+"},
      {"ERROR", 57, '+', -1, "+------------------------ ERROR ------------------------+"},
      {"WARNING", 52, '+', -1, "+--------------------- WARNING --------------------+"},
      {"WARNING", 53, '+', -1, "+--------------------- WARNING ---------------------+"},
      {"INFORMATION", 53, '+', -1, "+------------------- INFORMATION -------------------+"},
      // Titles that stand after a given run of dashes.
      {"ERROR", 47, '|', 18, "|------------------ ERROR --------------------|"},
      {"ERROR", 53, '+', 23, "+----------------------- ERROR ---------------------+"},
      {"ERROR", 56, '+', 22, "+---------------------- ERROR -------------------------+"},
      {"WARNING", 52, '+', 19, "+------------------- WARNING ----------------------+"},
      {"WARNING", 52, '+', 20, "+-------------------- WARNING ---------------------+"},
      {"WARNING", 53, '+', 19, "+------------------- WARNING -----------------------+"},
      {"WARNING", 53, '+', 20, "+-------------------- WARNING ----------------------+"},
      {"WARNING", 53, '+', 22, "+---------------------- WARNING --------------------+"},
      {"WARNING", 56, '+', 21, "+--------------------- WARNING ------------------------+"},
      {" WARNING ", 53, '+', 19, "+-------------------  WARNING  ---------------------+"},
      {"INFORMATION", 53, '+', 18, "+------------------ INFORMATION --------------------+"},
      {"Information", 53, '+', 18, "+------------------ Information --------------------+"},
      {"INFORMATION", 56, '+', 19, "+------------------- INFORMATION ----------------------+"},
      // Closing frames.
      {"", 18, '+', -1, "+----------------+"},
      {"", 38, '+', -1, "+------------------------------------+"},
      {"", 47, '|', -1, "|---------------------------------------------|"},
      {"", 52, '+', -1, "+--------------------------------------------------+"},
      {"", 53, '+', -1, "+---------------------------------------------------+"},
      {"", 56, '+', -1, "+------------------------------------------------------+"},
      // Degenerate widths and runs.
      {"ERROR", 12, '+', 10, "+--- ERROR +"},
      {"INFORMATION", 10, '+', -1, "+ INFORMAT"},
      {"", 2, '+', -1, "++"},
      {"", 1, '+', -1, "+"},
      {"ERROR", 0, '+', -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.width));
    EXPECT_EQ(msg::frame_line(c.title, c.width, c.edge, c.left), c.expect);
  }
}

TEST_F(MessageChannels, DefaultBoxLayoutInTheBuffer) {
  msg::Box box(msg::kWarning);
  box.text("First paragraph").blank().text("Second paragraph").close();
  EXPECT_EQ(box.next_line(), 9);
  const std::vector<std::string> expect = {
      "",
      std::string(15, ' ') + "+--------------------- WARNING ---------------------+",
      "",
      std::string(17, ' ') + "First paragraph",
      "",
      std::string(17, ' ') + "Second paragraph",
      "",
      std::string(15, ' ') + "+---------------------------------------------------+",
  };
  // Lines are compared over the full 132 characters, so leftovers behind the text would show as
  // well.
  for (size_t k = 0; k < expect.size(); ++k)
    EXPECT_EQ(line(static_cast<int64_t>(k + 1)).str(), pad(expect[k], 132)) << "line " << k + 1;
  EXPECT_EQ(line(9).str(), "\b" + std::string(131, ' '));
  box.close();  // a second close adds nothing
  EXPECT_EQ(line(9).str(), "\b" + std::string(131, ' '));
}

// There is no call of close here, yet the blank and the closing frame arrive: send closes a box
// that is still open. With text_indent 0 a text starts at the frame's indent, so 5 blanks and the
// text's own 3 put it after 8.
TEST_F(MessageChannels, BoxSentToTheConsoleUnit) {
  msg::Box box(msg::kError, {.width = 52, .indent = 5, .text_indent = 0});
  box.text("   Error opening file \"x.dat\".");
  box.text("   Invalid STATUS specified: \"STATUS=OLDE\".");
  box.send("STD");
  EXPECT_EQ(records(kStd), (Records{
                               pad(""),
                               pad("     +---------------------- ERROR ---------------------+"),
                               pad(""),
                               pad("        Error opening file \"x.dat\"."),
                               pad("        Invalid STATUS specified: \"STATUS=OLDE\"."),
                               pad(""),
                               pad("     +--------------------------------------------------+"),
                           }));
  // Sending also frees the buffer, so the next message does not carry old lines along.
  EXPECT_TRUE(buffer_is_free());
}

// Without the leading blank the title frame is the first record. The given run of 18 dashes leaves
// 47 - 2 - 7 - 18 = 20 after the title. Trailing blanks of the texts make no difference, because
// records are blank-filled to 80 characters anyway.
TEST_F(MessageChannels, BoxWithoutLeadingLineAndBarFrames) {
  msg::Box box(msg::kError, {.width = 47, .edge = '|', .indent = 15, .text_indent = 0,
                             .title_left = 18, .lead_blank = false});
  box.text("  ERROR ATTEMPTING TO TRANSLATE STRING         ").blank();
  box.text("%W%PLANT").text("   TO FIND A DIRECTORY                         ");
  box.send("OUT");
  const std::string in(15, ' ');
  EXPECT_EQ(records(kOut), (Records{
                               pad(in + "|------------------ ERROR --------------------|"),
                               pad(""),
                               pad(in + "  ERROR ATTEMPTING TO TRANSLATE STRING"),
                               pad(""),
                               pad(in + "%W%PLANT"),
                               pad(in + "   TO FIND A DIRECTORY"),
                               pad(""),
                               pad(in + "|---------------------------------------------|"),
                           }));
}

TEST_F(MessageChannels, BoxFieldsClosingWidthAndFirstLine) {
  put(1, " caller's own line");
  msg::Box box(msg::kError, {.width = 57, .indent = 5, .text_indent = 0, .close_width = 53,
                             .first_line = 2});
  // The line from the box already stands after the indent of 5, so the fields are appended there.
  // The number 80 in a field of 6 gives four blanks and two digits.
  qor::fmt::Line(box.line()).a(" Output string length  : ").i(80, 6);
  box.send("OUT");
  EXPECT_EQ(records(kOut), (Records{
                               pad(" caller's own line"),
                               pad(""),
                               pad("     +------------------------ ERROR ------------------------+"),
                               pad(""),
                               pad("      Output string length  :     80"),
                               pad(""),
                               pad("     +---------------------------------------------------+"),
                           }));
}

// What unit 20 says of a line outside the buffer.
std::string outside_line(int64_t i) {
  // The line end is part of the expected text because the tests compare the captured output as a
  // whole; a message given twice or left out would fail them.
  return "Message buffer: line " + std::to_string(i) +
         " is outside lines 1 to 40; its text is lost\n";
}

TEST_F(MessageChannels, BoxLongerThanTheBufferIsCutAtLine40) {
  // The capture has to span the send too, since the closing blank and frame are added there and
  // fall outside the buffer as well.
  testing::internal::CaptureStderr();
  msg::Box box(msg::kError);
  for (int k = 1; k <= 50; ++k) box.text("line " + std::to_string(k));
  box.send("OUT");
  const std::string err = testing::internal::GetCapturedStderr();
  const Records got = records(kOut);
  // This stops the test before got[39] is read if fewer records arrived.
  ASSERT_EQ(got.size(), 40u);
  EXPECT_EQ(got[39], pad(std::string(17, ' ') + "line 37"));
  EXPECT_TRUE(buffer_is_free());
  // Lines 41 to 55 (the last texts, the blank and the closing frame) are
  // lost, and each is named once.
  std::string expect;
  for (int64_t i = 41; i <= 55; ++i) expect += outside_line(i);
  EXPECT_EQ(err, expect);
}

TEST_F(MessageChannels, ALineOutsideTheBufferIsNamedAndKeepsNothing) {
  // The values next to the valid range, 0 and 41, are tried along with ones further out on either
  // side.
  const int64_t lines[] = {0, -1, 41, 1000};
  for (int64_t i : lines) {
    free_buffer();
    testing::internal::CaptureStderr();
    // A line outside the buffer comes back as a text of length 0, so both writes below vanish
    // without touching a neighbouring line. Two writes follow but one message is expected.
    const qor::Text t = msg::buffer_line(i);
    t = "lost text";
    qor::fmt::Line(t).a("lost too");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t.len(), 0) << i;
    EXPECT_EQ(err, outside_line(i)) << i;
    EXPECT_TRUE(buffer_is_free()) << i;
  }
  testing::internal::CaptureStderr();
  msg::buffer_line(1) = " first";
  msg::buffer_line(40) = " last";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(std::string(QORLIN.LINE[0], 6), " first");
  EXPECT_EQ(std::string(QORLIN.LINE[39], 5), " last");
}

// Lines that still carry the free mark are skipped on sending, so two filled lines out of 40 give
// two records.
TEST_F(MessageChannels, SendAndClearTheWholeBuffer) {
  put(1, " a");
  put(2, " b");
  msg::send("OUT");
  EXPECT_EQ(records(kOut), (Records{pad(" a"), pad(" b")}));
  put(1, " c");
  msg::clear();
  EXPECT_TRUE(buffer_is_free());
  EXPECT_EQ(records(kOut).size(), 2u);
  EXPECT_EQ(records(kStd).size(), 0u);
}

}  // namespace
