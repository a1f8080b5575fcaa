// The string routines: visible lengths and positions, words, trimming, case
// conversion and search around quoted text, joining, and numbers from text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "qor/strings.h"
#include "runtime/string_ops.h"

namespace {

using std::string;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t len(const string& s) { return static_cast<int64_t>(s.size()); }

// A result area of n characters with guard bytes on both sides; the text
// function under test must fill exactly the n characters.
class Guarded {
 public:
  explicit Guarded(int64_t n, char fill = '#') : n_(n), buf_(static_cast<size_t>(n + 2 * kGuard), fill) {
    for (int64_t i = 0; i < kGuard; ++i) buf_[i] = buf_[buf_.size() - 1 - i] = kMark;
  }
  char* data() { return buf_.data() + kGuard; }
  int64_t len() const { return n_; }
  string str() const { return string(buf_.data() + kGuard, static_cast<size_t>(n_)); }
  bool guards_intact() const {
    for (int64_t i = 0; i < kGuard; ++i)
      if (buf_[i] != kMark || buf_[buf_.size() - 1 - i] != kMark) return false;
    return true;
  }

 private:
  static constexpr int64_t kGuard = 8;
  static constexpr char kMark = '~';
  int64_t n_;
  string buf_;
};

// Run a text function of one text argument into a result of n characters.
using TextFn1 = void (*)(char*, int64_t, const char*, int64_t);
string run1(TextFn1 fn, const string& in, int64_t n) {
  Guarded res(n);
  fn(res.data(), res.len(), in.data(), len(in));
  EXPECT_TRUE(res.guards_intact()) << "wrote outside the result, input \"" << in << "\"";
  return res.str();
}

string concat(const string& a, const string& b, int64_t n) {
  Guarded res(n);
  QOR_CONCAT(res.data(), res.len(), a.data(), b.data(), len(a), len(b));
  EXPECT_TRUE(res.guards_intact());
  return res.str();
}

}  // namespace

TEST(Strings, VisibleLengthAndLastVisiblePosition) {
  struct Case { string s; int64_t strlen, strlenb; } cases[] = {
      {"  AB CD", 5, 7},
      {"\t\t\t", 0, 0},            // tabs are blank here
      {"", 0, 0},
      {"    ", 0, 0},
      {"X", 1, 1},
      {string(" A\0", 3), 1, 2},   // code 0 is blank
      {"\x1f" "A\x7f ", 2, 3},     // 31 blank, 127 visible
      {"\xC8 ", 1, 1},             // codes above 127 are visible
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QOR_STRLEN(c.s.data(), len(c.s)), c.strlen) << '"' << c.s << '"';
    EXPECT_EQ(QOR_STRLENB(c.s.data(), len(c.s)), c.strlenb) << '"' << c.s << '"';
  }
  EXPECT_EQ(QOR_STRLEN("AB", -3), 0) << "a negative length reads as 0";
}

// Long texts are scanned in blocks of characters: every blank code, in any
// mix, stays blank, and the visible codes nearest the blanks (33, 127) and
// above 127 count at every position of a block and across its edges.
TEST(Strings, VisibleLengthOfLongTexts) {
  const char blanks[] = {'\0', '\t', '\x10', '\x1f', ' '};
  const auto blank_text = [&blanks](size_t n) {
    string t(n, ' ');
    for (size_t i = 0; i < n; ++i) t[i] = blanks[i % sizeof blanks];
    return t;
  };
  for (size_t n : {15u, 16u, 17u, 31u, 32u, 33u, 132u}) {
    const string t = blank_text(n);
    EXPECT_EQ(QOR_STRLEN(t.data(), len(t)), 0) << n;
    EXPECT_EQ(QOR_STRLENB(t.data(), len(t)), 0) << n;
    for (size_t a = 0; a < n; ++a) {
      for (const char code : {'!', '\x7f', '\x80', '\xff'}) {
        string one = t;
        one[a] = code;
        EXPECT_EQ(QOR_STRLEN(one.data(), len(one)), 1) << n << " " << a;
        EXPECT_EQ(QOR_STRLENB(one.data(), len(one)), static_cast<int64_t>(a + 1)) << n << " " << a;
      }
      string two = t;
      two[a] = 'A';
      two[n - 1 - a] = 'B';
      const int64_t lo = static_cast<int64_t>(std::min(a, n - 1 - a)) + 1;
      const int64_t hi = static_cast<int64_t>(std::max(a, n - 1 - a)) + 1;
      EXPECT_EQ(QOR_STRLEN(two.data(), len(two)), hi - lo + 1) << n << " " << a;
      EXPECT_EQ(QOR_STRLENB(two.data(), len(two)), hi) << n << " " << a;
    }
  }
}

TEST(Strings, NextVisibleAndNextBlank) {
  struct Case { string s; int64_t ipos, nextc, nextb; } cases[] = {
      {"A\tB", 2, 3, 2},
      {"A\tB", 1, 1, 2},
      {"A\tB", 3, 3, 0},
      {"A\tB", 4, 0, 0},     // beyond the end
      {"A\tB", kMax, 0, 0},
      {"  A", 0, 3, 1},      // a position below 1 scans from 1
      {"  A", -5, 3, 1},
      {"", 1, 0, 0},
      {"AB\xC8", 1, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QOR_NEXTC(c.s.data(), &c.ipos, len(c.s)), c.nextc) << '"' << c.s << "\" from " << c.ipos;
    EXPECT_EQ(QOR_NEXTB(c.s.data(), &c.ipos, len(c.s)), c.nextb) << '"' << c.s << "\" from " << c.ipos;
  }
}

TEST(Strings, NextWord) {
  struct Case { string s; int64_t pos, n; string word; int64_t pos_after; } cases[] = {
      {"  ALPHA BETA", 1, 8, "ALPHA   ", 9},  // the word and the blank that ends it
      {"  ALPHA BETA", 9, 8, "BETA    ", 13},
      {"  ALPHA BETA", 13, 8, "        ", 13}, // nothing left: POS stays
      {"  ALPHA BETA", 1, 3, "ALP", 9},       // cut to the result, POS still past the word
      {"  ALPHA BETA", 1, 6, "ALPHA ", 9},
      {"A\tB", 1, 4, "A\t  ", 3},             // a tab ends a word and comes with it
      {"   ", 1, 2, "  ", 1},
      {"  X", -4, 3, "X  ", 4},
  };
  for (const auto& c : cases) {
    Guarded res(c.n);
    int64_t pos = c.pos;
    QOR_GETKEYW(res.data(), res.len(), c.s.data(), &pos, len(c.s));
    EXPECT_EQ(res.str(), c.word) << '"' << c.s << "\" from " << c.pos;
    EXPECT_EQ(pos, c.pos_after) << '"' << c.s << "\" from " << c.pos;
    EXPECT_TRUE(res.guards_intact());
  }
}

TEST(Strings, LeftTrim) {
  struct Case { string s; int64_t n; string want; } cases[] = {
      {"   XY", 4, "XY  "},
      {"ABCDEF", 3, "ABC"},
      {"", 3, "   "},
      {"   ", 2, "  "},
      {"\t\t", 3, "\t  "},  // no visible character: the last character stays
      {" \tX Y", 4, "X Y "},
  };
  for (const auto& c : cases) EXPECT_EQ(run1(QOR_LTRIM, c.s, c.n), c.want) << '"' << c.s << '"';
}

TEST(Strings, CaseConversionLeavesQuotedTextAlone) {
  struct Case { string s; int64_t n; string upper, lower; } cases[] = {
      {"a'b'c", 5, "A'b'C", "a'b'c"},
      {"a'bc", 4, "A'bc", "a'bc"},               // an unclosed quote runs to the end
      {"Ab'Cd'eF", 8, "AB'Cd'EF", "ab'Cd'ef"},
      {"ab", 4, "AB  ", "ab  "},                 // a longer result is blank-filled
      {"abcdef", 3, "ABC", "abc"},
      {"@[`{Zz", 6, "@[`{ZZ", "@[`{zz"},         // neighbours of the letters stay
      {"\xE9\xC9", 2, "\xE9\xC9", "\xE9\xC9"},   // codes above 127 stay
      {"", 2, "  ", "  "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run1(QOR_UPPER, c.s, c.n), c.upper) << '"' << c.s << '"';
    EXPECT_EQ(run1(QOR_LOWER, c.s, c.n), c.lower) << '"' << c.s << '"';
  }
  // Every call starts outside quotes, whatever the last one ended with.
  EXPECT_EQ(run1(QOR_UPPER, "x'y", 3), "X'y");
  EXPECT_EQ(run1(QOR_UPPER, "z", 1), "Z");
}

TEST(Strings, CaseConversionInPlace) {
  char buf[] = "ab'cd'ef";
  QOR_UPPER(buf, 8, buf, 8);
  EXPECT_EQ(string(buf, 8), "AB'cd'EF");
  QOR_LOWER(buf, 8, buf, 5);
  EXPECT_EQ(string(buf, 8), "ab'cd   ");
}

TEST(Strings, Concatenate) {
  struct Case { string a, b; int64_t n; string want; } cases[] = {
      {"  AB", " CD", 6, "ABCD  "},
      {"   ", "CD", 4, "CD  "},
      {"AB  ", "   ", 4, "AB  "},
      {"A B ", " C", 5, "A BC "},    // inner blanks of A stay, no separator
      {"ABCDEF", "X", 4, "ABCD"},    // B falls beyond the result
      {"AB", "CDEF", 3, "ABC"},
      {"AB\t", "C", 4, "ABC "},      // A ends at its last visible character
      {"", "", 2, "  "},
  };
  for (const auto& c : cases) EXPECT_EQ(concat(c.a, c.b, c.n), c.want) << '"' << c.a << "\" + \"" << c.b << '"';
}

TEST(Strings, SearchOutsideQuotes) {
  struct Case { string s, sub; int64_t want; } cases[] = {
      {"A,'B,C',D", ",", 2},
      {"'A,B',C", ",", 6},
      {"'A,B'", ",", 0},        // only inside quotes
      {"A'B,C", ",", 0},        // an unclosed quote hides the rest
      {"A'B'C", "'", 0},        // a quote is never found
      {"AB'C'", "'C", 0},
      {"'AB'AB", "AB", 5},
      {"abc", "bc", 2},
      {"ABC", "X", 0},
      {"AB", "ABC", 0},         // longer than the text
      {"A B", "B ", 0},         // trailing blanks of SUB count
      {"", "A", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QOR_QINDEX(c.s.data(), c.sub.data(), len(c.s), len(c.sub)), c.want)
        << '"' << c.sub << "\" in \"" << c.s << '"';
}

TEST(Strings, IsDigit) {
  struct Case { string c; int64_t want; } cases[] = {
      {"0", QOR_TRUE}, {"9", QOR_TRUE}, {"5X", QOR_TRUE}, {"/", QOR_FALSE},
      {":", QOR_FALSE}, {" 5", QOR_FALSE}, {"", QOR_FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(QOR_ISDIGIT(c.c.data(), len(c.c)), c.want) << '"' << c.c << '"';
}

TEST(Strings, IntegerFromText) {
  struct Case { string s; int64_t want; } cases[] = {
      {"-12ab", -12}, {"+7", 7}, {"-", 0}, {"+", 0}, {"12 34", 12}, {"\t12", 0},
      {"   42", 42}, {"", 0}, {"    ", 0}, {"007", 7}, {"1e5", 1}, {"+-3", 0}, {"- 3", 0},
      {"x12", 0},
      // Digit runs beyond the int64 range saturate at its limits.
      {"9223372036854775807", kMax}, {"9223372036854775808", kMax},
      {"99999999999999999999999", kMax}, {"-9223372036854775808", kMin},
      {"-9223372036854775809", kMin}, {"-99999999999999999999999", kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(QOR_ATOI(c.s.data(), len(c.s)), c.want) << '"' << c.s << '"';
}

TEST(Strings, RealFromText) {
  const double inf = std::numeric_limits<double>::infinity();
  const string many_zeros(400, '0');
  struct Case { string s; double want; } cases[] = {
      {"1.5E3", 1500.0}, {".5", 0.5}, {"5.", 5.0}, {"-2.5d-1", -0.25}, {"1e", 1.0},
      {"1.2.3", 1.2}, {"  3", 3.0}, {"\t3", 0.0}, {"-", 0.0}, {"", 0.0}, {"   ", 0.0},
      {"2e+", 2.0}, {"2e-", 2.0}, {"1E+2", 100.0}, {"1D2", 100.0}, {"12abc", 12.0},
      {"+.", 0.0}, {".e5", 0.0}, {"3.14159", 3.14159}, {"1e-2", 0.01},
      // The value is ((s*m)/f) * 10**(t*e) in that order: 1.1 * 0.1, not 0.11.
      {"1.1e-1", 0.11000000000000001},
      // Long digit runs give the nearest limit, never a NaN.
      {"1" + many_zeros, inf},
      {"0." + many_zeros + "1", 0.0},
      {"0e400", 0.0}, {"1e400", inf}, {"-1e400", -inf}, {"1e-400", 0.0},
      {"1e99999999999999999999999", inf}, {"1" + many_zeros + "e-500", inf},
  };
  for (const auto& c : cases) {
    const double got = QOR_ATOD(c.s.data(), len(c.s));
    EXPECT_FALSE(std::isnan(got)) << '"' << c.s << '"';
    EXPECT_EQ(got, c.want) << '"' << c.s << '"';
  }
  const string one_half = "1.5" + many_zeros;
  EXPECT_NEAR(QOR_ATOD(one_half.data(), len(one_half)), 1.5, 1e-14);
  const string third = "0." + string(400, '3');
  EXPECT_NEAR(QOR_ATOD(third.data(), len(third)), 1.0 / 3.0, 1e-15);
  const string big = "7." + string(400, '7');
  EXPECT_NEAR(QOR_ATOD(big.data(), len(big)), 7.0 + 7.0 / 9.0, 1e-14);
}

TEST(Strings, TrimInPlaceAndTrimmedLength) {
  struct Trim { int64_t n; string s, want; } trims[] = {
      {5, "  ABC", "ABC  "},
      {3, "  ABC", "A  BC"},     // only STR(1:N) moves
      {0, "  A", "  A"},
      {-1, "  A", "  A"},
      {10, "  AB", "AB  "},      // N beyond the text stops at its end
      {5, "\tABC ", "\tABC "},   // a tab is not a blank here
      {3, "   X", "   X"},
  };
  for (const auto& c : trims) {
    string s = c.s;
    QOR_STRIM(&c.n, s.data(), len(s));
    EXPECT_EQ(s, c.want) << '"' << c.s << "\" N=" << c.n;
  }
  struct Len { int64_t l; string s; int64_t want; } lens[] = {
      {6, "AB C  ", 4}, {3, "   ", 0}, {0, "AB", 0}, {-2, "AB", -2},
      {2, "A\t", 2},             // a tab is not a blank here
      {10, "AB  ", 2},           // beyond the text reads as blanks
      {kMax, "AB", 2}, {1, "A  ", 1},
  };
  for (const auto& c : lens) {
    int64_t l = c.l;
    SLENTH(&l, c.s.data(), len(c.s));
    EXPECT_EQ(l, c.want) << '"' << c.s << "\" L=" << c.l;
  }
}

TEST(Strings, DotsToBars) {
  struct Case { string s, want; } cases[] = {
      {"  a.b.c ", "  a_b_c "},
      {string("a.b\0c", 5), "a_b_c"},
      {". .", "_ _"},
      {"...", "___"},
      {"   ", "   "},
      {string("\0\0", 2), string("\0\0", 2)},         // no visible character
      {string("a.\0", 3), string("a_\0", 3)},         // code 0 after the last visible stays
      {string("\0.a", 3), string("\0_a", 3)},
      {"", ""},
  };
  for (const auto& c : cases) {
    string s = c.s;
    QOR_DOT2BAR(s.data(), len(s));
    EXPECT_EQ(s, c.want);
  }
}

// No text routine writes outside a result or a text of length 0 or 1.
TEST(Strings, ShortResultsStayInBounds) {
  const string in = "  a'B'c.d EF";
  using Call = std::function<void(char*, int64_t)>;
  const struct { const char* name; Call call; } calls[] = {
      {"LTRIM", [&](char* r, int64_t n) { QOR_LTRIM(r, n, in.data(), len(in)); }},
      {"UPPER", [&](char* r, int64_t n) { QOR_UPPER(r, n, in.data(), len(in)); }},
      {"LOWER", [&](char* r, int64_t n) { QOR_LOWER(r, n, in.data(), len(in)); }},
      {"CONCAT", [&](char* r, int64_t n) { QOR_CONCAT(r, n, in.data(), in.data(), len(in), len(in)); }},
      {"GETKEYW", [&](char* r, int64_t n) { int64_t pos = 1; QOR_GETKEYW(r, n, in.data(), &pos, len(in)); }},
      {"STRIM", [&](char* r, int64_t n) { const int64_t big = 99; QOR_STRIM(&big, r, n); }},
      {"DOT2BAR", [&](char* r, int64_t n) { QOR_DOT2BAR(r, n); }},
  };
  for (const auto& c : calls) {
    for (int64_t n : {0, 1}) {
      for (char fill : {' ', '.'}) {
        Guarded res(n, fill);
        c.call(res.data(), n);
        EXPECT_TRUE(res.guards_intact()) << c.name << " with length " << n;
      }
    }
  }
  Guarded one(1);
  QOR_CONCAT(one.data(), 1, " X", "Y", 2, 1);
  EXPECT_EQ(one.str(), "X");
}

// The C++ forms pass their arguments through in the right order.
TEST(Strings, CppForms) {
  qor::FixedText<6> out;
  qor::concat(out, qor::CText("  AB"), qor::CText(" CD"));
  EXPECT_EQ(out.str(), "ABCD  ");
  qor::upper(out, qor::CText("x'y'z"));
  EXPECT_EQ(out.str(), "X'y'Z ");
  qor::lower(out, qor::CText("ABC"));
  EXPECT_EQ(out.str(), "abc   ");
  qor::ltrim(out, qor::CText("  Q"));
  EXPECT_EQ(out.str(), "Q     ");

  const qor::CText line("  ALPHA BETA");
  int64_t pos = 1;
  qor::getkeyw(out, line, pos);
  EXPECT_EQ(out.str(), "ALPHA ");
  EXPECT_EQ(pos, 9);

  EXPECT_EQ(qor::strlen(line), 10);
  EXPECT_EQ(qor::strlenb(line), 12);
  EXPECT_EQ(qor::nextc(line, 1), 3);
  EXPECT_EQ(qor::nextb(line, 3), 8);
  EXPECT_EQ(qor::qindex(qor::CText("A,'B,C',D"), qor::CText(",D")), 8);
  EXPECT_TRUE(qor::isdigit(qor::CText("7")));
  EXPECT_FALSE(qor::isdigit(qor::CText("")));
  EXPECT_EQ(qor::atoi(qor::CText(" -31x")), -31);
  EXPECT_EQ(qor::atod(qor::CText("2.5e1")), 25.0);
  EXPECT_EQ(qor::slenth(6, qor::CText("AB C  ")), 4);

  char buf[] = "  ABC";
  qor::strim(5, qor::Text(buf, 5));
  EXPECT_EQ(string(buf, 5), "ABC  ");
  char name[] = "a.b";
  qor::dot2bar(qor::Text(name, 3));
  EXPECT_EQ(string(name, 3), "a_b");
}
