// Fixed-length text views: pad-or-cut assignment, blank-padded compare,
// clamped 1-based substrings.
#include <gtest/gtest.h>

#include "platform/ftext.h"
#include "platform/views.h"

using qor::CText;
using qor::FixedText;
using qor::Text;

TEST(FixedText, AssignmentPadsOrCuts) {
  // n is the length of the view, not of the source: "ABCDEF" into 4 keeps "ABCD", and n = 0 stores
  // nothing.
  struct Case { const char* src; int64_t n; const char* want; } cases[] = {
      {"AB", 4, "AB  "}, {"ABCDEF", 4, "ABCD"}, {"", 3, "   "}, {"XY", 0, ""},
  };
  for (const auto& c : cases) {
    char buf[8];
    // The '#' fill exposes a write one past the view.
    std::memset(buf, '#', sizeof buf);
    Text t(buf, c.n);
    t = c.src;
    EXPECT_EQ(std::string(buf, c.n), c.want) << c.src;
    EXPECT_EQ(buf[c.n], '#') << "wrote past the text";
  }
}

TEST(FixedText, OverlappingAssignmentIsSafe) {
  char buf[] = "ABCDEF";
  Text t(buf, 6);
  // Source and target share characters 3 to 6, so the copy has to cope with overlap. "CDEF" fills
  // four places and the last two become blanks.
  t.sub(1, 6) = t.sub(3, 6);  // shift left
  EXPECT_EQ(std::string(buf, 6), "CDEF  ");
}

TEST(FixedText, CompareIsBlankPadded) {
  EXPECT_TRUE(qor::text_eq(CText("STD"), CText("STD  ")));
  EXPECT_FALSE(qor::text_eq(CText("STD"), CText("STDX")));
  EXPECT_TRUE(qor::text_eq(CText(""), CText("   ")));
}

TEST(FixedText, SubstringsAreClampedAndEmptyWhenReversed) {
  CText s("ABCDE");
  EXPECT_EQ(s.sub(2, 3).sv(), "BC");
  // Both bounds are clamped to 1..5, so 4..9 becomes 4..5.
  EXPECT_EQ(s.sub(4, 9).sv(), "DE");
  EXPECT_EQ(s.sub(0, 1).sv(), "A");
  EXPECT_EQ(s.sub(3, 2).len(), 0);
  EXPECT_EQ(s.sub(7, 9).len(), 0);
  EXPECT_EQ(s.ch(0), ' ');
  EXPECT_EQ(s.ch(6), ' ');
}

TEST(FixedText, OwningTextStartsBlank) {
  FixedText<5> f;
  EXPECT_EQ(f.str(), "     ");
  f = CText("abcdefg");
  EXPECT_EQ(f.str(), "abcde");
}

TEST(Views, ColumnMajorMatrix) {
  // With 3 rows, element (i, j) is a[(i-1) + 3*(j-1)], so m(3, 2) is a[5] = 32.
  int64_t a[6] = {11, 21, 31, 12, 22, 32};
  qor::Mat<int64_t> m(a, 3);
  EXPECT_EQ(m(2, 1), 21);
  EXPECT_EQ(m(3, 2), 32);
  qor::Vec<int64_t> v(a);
  EXPECT_EQ(v(4), 12);
  EXPECT_TRUE(qor::is_true(-1));
  EXPECT_TRUE(qor::is_true(1));
  // Truth is not "nonzero": 2 counts as false.
  EXPECT_FALSE(qor::is_true(2));
}
