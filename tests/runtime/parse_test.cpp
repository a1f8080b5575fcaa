// Keyword lines, fields and comma lists: the columns the field parser finds,
// its error boxes, and the two list readers with continuation lines, the end
// of the file, user symbols, a full buffer and a full array of names.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "common/field_parse.h"
#include "qor/parse.h"
#include "runtime/files_fixture.h"

namespace {

using qor_test::fixed;
using qor_test::len;
using qor_test::rtrim;

constexpr int64_t kDb = -1;  // QOR_PARSEDB; otherwise the MODE of QOR_PARSEBF

struct Columns {
  int64_t keye, iqs, iqe, ivs, ive, ife;
  bool operator==(const Columns&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Columns& c) {
  return os << "keye " << c.keye << " iqs " << c.iqs << " iqe " << c.iqe << " ivs " << c.ivs
            << " ive " << c.ive << " ife " << c.ife;
}

Columns parse(const std::string& text, int64_t ifs, int64_t mode, int64_t nline, int64_t& nerr) {
  const std::string line = fixed(text, 80);
  const int64_t lend = len(rtrim(text));
  Columns c{-9, -9, -9, -9, -9, -9};
  if (mode == kDb)
    QOR_PARSEDB(line.data(), &lend, &ifs, &c.keye, &c.iqs, &c.iqe, &c.ivs, &c.ive, &c.ife, &nline,
                &nerr, len(line));
  else
    QOR_PARSEBF(line.data(), &lend, &ifs, &c.keye, &c.iqs, &c.iqe, &c.ivs, &c.ive, &c.ife, &nline,
                &mode, &nerr, len(line));
  return c;
}

class Parse : public qor_test::FilesTest {
 protected:
  static constexpr int64_t kList = kUnit;  // unit of the continuation lines

  void SetUp() override {
    FilesTest::SetUp();
    qor_test::put(QORCUR.CMDL, "VENT$COOLER");  // the model shown in the boxes: COOLER
  }

  // The lines of one box as they reach STD and OUT.
  static std::vector<std::string> box(const std::string& first, const std::string& second,
                                      const std::string& model = "COOLER") {
    return {"",
            "     +---------------------- ERROR ---------------------+",
            "",
            "       Error processing model \"" + model + "\".",
            "",
            "     " + first,
            "     " + second,
            "",
            "     +--------------------------------------------------+"};
  }
  static std::vector<std::string> field_box(const std::string& what, const std::string& nline,
                                            const std::string& field) {
    return box("  " + what + " on line " + nline, "  in field \"" + field + "\".");
  }

  // Both channels received exactly `expected`.
  void expect_boxes(const std::vector<std::string>& expected) {
    EXPECT_EQ(console(), lines(expected));
    EXPECT_EQ(report(), lines(expected));
  }

  struct ListRun {
    std::string buf;
    int64_t lbuf = -9;
    int64_t nerr = 0;
    int64_t nline = 0;
    std::string line;  // the current line after the call, trailing blanks dropped
  };

  // Parse the field of `first` (line 1) and read its list into a buffer of
  // buf_len characters holding `buf` first; `more` is the rest of the file
  // (no unit when absent).
  ListRun readbuf(const std::string& first, const std::optional<std::string>& more,
                  const std::string& buf = "", int64_t buf_len = 40, int64_t nerr = 0) {
    ListRun r;
    std::string line = fixed(first, 80);
    int64_t lend = len(rtrim(first)), ifs = 1, nline = 1, lun = list_unit(more);
    int64_t keye, iqs, iqe, ivs, ive, ife;
    QOR_PARSEDB(line.data(), &lend, &ifs, &keye, &iqs, &iqe, &ivs, &ive, &ife, &nline, &nerr,
                len(line));
    r.buf = fixed(buf, static_cast<size_t>(buf_len));
    QOR_READBUF(&lun, line.data(), &lend, &nline, &ivs, &ive, r.buf.data(), &r.lbuf, &nerr,
                len(line), buf_len);
    r.nerr = nerr;
    r.nline = nline;
    r.line = rtrim(line);
    return r;
  }

  struct NameRun {
    std::vector<std::string> names;  // the names stored, trailing blanks dropped
    std::vector<std::string> all;    // every element of the array, as it stands
    int64_t nerr = 0;
  };

  NameRun readname(const std::string& first, const std::optional<std::string>& more,
                   int64_t maxn, int64_t name_len = 12, int64_t nerr = 0, int64_t first_line = 1) {
    NameRun r;
    std::string line = fixed(first, 80);
    int64_t lend = len(rtrim(first)), ifs = 1, nline = first_line, lun = list_unit(more);
    int64_t keye, iqs, iqe, ivs, ive, ife;
    QOR_PARSEDB(line.data(), &lend, &ifs, &keye, &iqs, &iqe, &ivs, &ive, &ife, &nline, &nerr,
                len(line));
    std::string names(static_cast<size_t>(maxn * name_len), '#');
    int64_t nname = -9;
    QOR_READNAME(&lun, line.data(), &lend, &nline, &ivs, &ive, names.data(), &nname, &maxn, &nerr,
                 len(line), name_len);
    for (int64_t i = 0; i < maxn; ++i) {
      const std::string e = names.substr(static_cast<size_t>(i * name_len),
                                         static_cast<size_t>(name_len));
      r.all.push_back(e);
      if (i < nname) r.names.push_back(rtrim(e));
    }
    r.nerr = nerr;
    return r;
  }

 private:
  int64_t list_unit(const std::optional<std::string>& more) {
    qor::io::close(kList);
    if (!more) return 0;
    write_file(path("list.txt"), *more);
    EXPECT_EQ(qor::io::open(kList, {.name = path("list.txt"), .status = qor::io::Status::Old}), 0);
    return kList;
  }
};

// ---- the field parser ------------------------------------------------------------

TEST_F(Parse, FieldColumns) {
  struct Case {
    std::string line;
    int64_t ifs, mode;
    Columns want;
  } const cases[] = {
      {"Save JDF File = Yes", 1, kDb, {14, 0, 0, 16, 19, 19}},
      {"Search Mode (OPT) = 'ADVANCED'", 1, kDb, {12, 14, 16, 22, 29, 30}},
      {"Mode() = 1", 1, kDb, {4, 0, 0, 9, 10, 10}},
      {"K = x, L = y", 1, kDb, {2, 0, 0, 4, 5, 5}},
      {"K = x, L = y", 7, kDb, {9, 0, 0, 11, 12, 12}},
      // A field in the middle of a line: quoted commas and the qualifier.
      {"A=1, B (X) = 'p,q' , C=3", 5, kDb, {7, 9, 9, 15, 17, 19}},
      {"K = ab'cd'ef", 1, kDb, {2, 0, 0, 8, 9, 12}},  // the value between the apostrophes
      {"K=''", 1, kDb, {1, 0, 0, 4, 3, 4}},           // an empty quoted value
      {"K =", 1, kDb, {2, 0, 0, 4, 3, 3}},            // nothing after the equals sign
      {"'a=b' = c", 1, kDb, {6, 0, 0, 8, 9, 9}},      // an equals sign between apostrophes
      // ")" first with no "(": empty parentheses, an empty key, no error.
      {")Mode = 1", 1, kDb, {0, 0, 0, 8, 9, 9}},
      {"X, )Mode = 1", 4, kDb, {3, 0, 0, 11, 12, 12}},
      // The option-buffer form.
      {"READONLY,FORM=FORMATTED", 1, 1, {8, 0, 0, 0, 0, 8}},
      {"READONLY,FORM=FORMATTED", 10, 1, {13, 0, 0, 15, 23, 23}},
      {"status=old, readonly", 1, 1, {6, 0, 0, 8, 10, 10}},
      {"DELETE", 1, 1, {6, 0, 0, 0, 0, 6}},
      {"A,,B", 3, 1, {2, 0, 0, 0, 0, 2}},  // an empty field: an empty key
      {"FORM=FORMATTED", 1, 0, {4, 0, 0, 6, 14, 14}},  // another MODE is the keyword form
  };
  for (const Case& c : cases) {
    int64_t nerr = 2;
    EXPECT_EQ(parse(c.line, c.ifs, c.mode, 1, nerr), c.want) << c.line << " from " << c.ifs;
    EXPECT_EQ(nerr, 2) << c.line;
  }
  EXPECT_TRUE(console().empty());
}

TEST_F(Parse, FieldHelpers) {
  const std::string line = "Search Mode (OPT) = 'ADVANCED'";
  int64_t nerr = 0;
  const qor::parse::Field f =
      qor::parse::parse_field(line, len(line), 1, 1, nerr, qor::parse::Mode::Keyword);
  EXPECT_EQ(f.key(line, 1).str(), "Search Mode ");
  EXPECT_EQ(f.qualifier(line).str(), "OPT");
  EXPECT_EQ(f.value(line).str(), "ADVANCED");

  const std::string odd = ")Mode = 1";
  const qor::parse::Field g =
      qor::parse::parse_field(odd, len(odd), 1, 1, nerr, qor::parse::Mode::Keyword);
  EXPECT_TRUE(g.key(odd, 1).empty());
  EXPECT_TRUE(g.qualifier(odd).empty());
  EXPECT_EQ(g.value(odd).str(), " 1");
  EXPECT_EQ(nerr, 0);
}

TEST_F(Parse, FieldErrorBoxes) {
  struct Case {
    std::string line;
    int64_t mode, nline;
    std::string what, shown_nline, field;
  } const cases[] = {
      {"Save JDF File Yes", kDb, 3, "No equal sign detected", "     3", "Save JDF File Yes"},
      {"READONLY", 0, 12, "No equal sign detected", "    12", "READONLY"},
      {"Mode( = 1, X = 2", kDb, 7, "Unbalanced parentheses detected", "     7", "Mode( = 1"},
      {"Mo)de = 1", kDb, 123456, "Unbalanced parentheses detected", "123456", "Mo)de = 1"},
      {"Mode)( = 1", kDb, 8, "Unbalanced parentheses detected", "     8", "Mode)( = 1"},
      {"FORM(=X", 1, 9, "Unbalanced parentheses detected", "     9", "FORM(=X"},
      {"Key = 'abc", kDb, 4, "Unbalanced apostrophes detected", "     4", "Key = 'abc"},
      {"STATUS='OLD,FORM=X", 1, 5, "Unbalanced apostrophes detected", "     5",
       "STATUS='OLD,FORM=X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    reset_channels();
    int64_t nerr = 5;
    const Columns got = parse(c.line, 1, c.mode, c.nline, nerr);
    EXPECT_EQ(nerr, 6);
    EXPECT_EQ(got.ive, 0);  // no value after an error
    expect_boxes(field_box(c.what, c.shown_nline, c.field));
  }
}

TEST_F(Parse, ModelLineShowsAtLeastOneCharacter) {
  qor_test::put(QORCUR.CMDL, "");
  int64_t nerr = 0;
  parse("NoEquals", 1, kDb, 1, nerr);
  EXPECT_EQ(console(), lines(box("  No equal sign detected on line      1",
                                 "  in field \"NoEquals\".", " ")));
}

// ---- QOR_READBUF ------------------------------------------------------------------

TEST_F(Parse, ReadBufLists) {
  define("DATA", "C:\\Data\\");
  struct Case {
    const char* what;
    std::string first;
    std::optional<std::string> more;  // the rest of the file; none: no unit
    std::string buf_before;
    std::string buf;  // the buffer after the call, trailing blanks dropped
    int64_t lbuf, nline;
    std::string line;
  } const cases[] = {
      {"comment line skipped", "LIST = A, B,", "! a comment\n   c\n", "", "A,B,C", 5, 3, "C"},
      {"empty line ends the list", "LIST = A, B,", "\nD\n", "", "A,B", 3, 2, ""},
      {"blank line ends the list", "LIST = A, B,", "     \nD\n", "", "A,B", 3, 2, ""},
      {"no unit: the line ends the list", "LIST = A, B,", std::nullopt, "", "A,B", 3, 1,
       "LIST = A, B,"},
      {"one line", "LIST = A", std::nullopt, "", "A", 1, 1, "LIST = A"},
      {"appended after the buffer", "LIST = A, B", std::nullopt, "X,", "X,A,B", 5, 1,
       "LIST = A, B"},
      {"symbols, quotes, lower case kept on the first line",
       "FILES = %DATA%a.ppd, 'x,y', b", std::nullopt, "", "C:\\Data\\a.ppd,x,y,b", 19, 1,
       "FILES = %DATA%a.ppd, 'x,y', b"},
      {"continuation upper-cased outside quotes, end before !", "L = a,",
       "  b, 'c,d' ! note, more\n", "", "a,B,c,d", 7, 2, "B, 'c,d' ! NOTE, MORE"},
      {"several continuations", "L = a,", "b,\n!\nc,\n\n", "", "a,B,C", 5, 5, ""},
      {"empty elements are skipped", "L = a,, b", std::nullopt, "", "a,b", 3, 1, "L = a,, b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ListRun r = readbuf(c.first, c.more, c.buf_before);
    EXPECT_EQ(rtrim(r.buf), c.buf);
    EXPECT_EQ(r.buf.size(), 40u);
    EXPECT_EQ(r.lbuf, c.lbuf);
    EXPECT_EQ(r.nline, c.nline);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.nerr, 0);
  }
  EXPECT_TRUE(console().empty());
}

TEST_F(Parse, ReadBufEndOfFileInAContinuedList) {
  const ListRun r = readbuf("LIST = A, B,", "! only a comment\n", "", 40, 2);
  EXPECT_EQ(rtrim(r.buf), "A,B,");  // returns at once: the comma stays
  EXPECT_EQ(r.lbuf, 4);
  EXPECT_EQ(r.nerr, 3);
  EXPECT_EQ(r.nline, 2);
  expect_boxes(box("  Unexpected END-OF-FILE found after line      2", "  Processing halted."));
}

TEST_F(Parse, ReadBufElementThatDoesNotFitIsDropped) {
  // A 4-character buffer takes "A,B," and then has no room for C.
  const ListRun r = readbuf("LIST = A, B,", "C\n", "", 4);
  EXPECT_EQ(r.buf, "A,B ");
  EXPECT_EQ(r.lbuf, 3);
  EXPECT_EQ(r.nerr, 1);
  EXPECT_TRUE(console().empty());  // counted without a box

  // The next element still goes in when it fits.
  const ListRun s = readbuf("LIST = LONGER, B", std::nullopt, "", 4);
  EXPECT_EQ(s.buf, "B   ");
  EXPECT_EQ(s.lbuf, 1);
  EXPECT_EQ(s.nerr, 1);
}

TEST_F(Parse, ReadBufFailedSubstitutionCountsOnce) {
  define("LONG", "0123456789AB");
  const ListRun r = readbuf("LIST = %LONG%, B", std::nullopt, "", 10, 4);
  EXPECT_EQ(r.nerr, 5);  // one error, however the substitution counted it
  EXPECT_FALSE(console().empty());  // the substitution's own box
}

TEST_F(Parse, ReadBufSubstitutedValueLeavesNoRoomForTheComma) {
  define("TEN", "0123456789");
  const ListRun r = readbuf("LIST = %TEN%, B", std::nullopt, "", 10);
  EXPECT_EQ(r.buf, "0123456789");
  EXPECT_EQ(r.lbuf, 10);  // never beyond the buffer
  EXPECT_EQ(r.nerr, 1);
}

TEST_F(Parse, ReadBufUnbalancedQuotes) {
  const ListRun r = readbuf("LIST = A, B,", "'abc, d\n");
  EXPECT_EQ(rtrim(r.buf), "A,B");
  EXPECT_EQ(r.lbuf, 3);
  EXPECT_EQ(r.nerr, 1);
  // The field runs to the end of the continuation line (column 80), so the
  // record, 80 columns, ends inside it.
  std::vector<std::string> expected =
      field_box("Unbalanced quotes detected", "     2", fixed("abc, d", 79));
  expected[6] = expected[6].substr(0, 80);
  expect_boxes(expected);
}

// ---- QOR_READNAME -----------------------------------------------------------------

TEST_F(Parse, ReadNameLists) {
  define("S", "P1, 'Q,2'");
  struct Case {
    const char* what;
    std::string first;
    std::optional<std::string> more;
    int64_t name_len;
    std::vector<std::string> names;
  } const cases[] = {
      {"one quoted value with a comma is one name", "NAMES = 'X,Y'", std::nullopt, 12, {"X,Y"}},
      {"without apostrophes two names", "NAMES = X,Y", std::nullopt, 12, {"X", "Y"}},
      {"symbols replaced and split", "NAMES = %S%, Z", std::nullopt, 12, {"P1", "Q,2", "Z"}},
      {"continued", "NAMES = a,", "! c\nb, 'c d'\n", 12, {"a", "B", "c d"}},
      {"cut to the element length", "NAMES = ABCDEFG, H", std::nullopt, 4, {"ABCD", "H"}},
      {"empty parts skipped", "NAMES = A,, '', B", std::nullopt, 4, {"A", "B"}},
      {"a quoted later element", "NAMES = A, 'B,C'", std::nullopt, 4, {"A", "B,C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NameRun r = readname(c.first, c.more, 5, c.name_len);
    EXPECT_EQ(r.names, c.names);
    for (size_t i = c.names.size(); i < r.all.size(); ++i)
      EXPECT_EQ(r.all[i], std::string(static_cast<size_t>(c.name_len), ' ')) << i;
    EXPECT_EQ(r.nerr, 0);
  }
  EXPECT_TRUE(console().empty());
}

TEST_F(Parse, ReadNameTooManyNamesBoxOnce) {
  const NameRun r = readname("NAMES = A, B, C, D", std::nullopt, 2, 12, 0, 4);
  EXPECT_EQ(r.names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(r.nerr, 2);  // each name beyond the array
  expect_boxes(box("  Too many names to process starting on line      4.",
                   "  The maximum number of names allowed is      2."));
}

TEST_F(Parse, ReadNameExactlyFullAfterAnEarlierErrorHasNoBox) {
  const NameRun r = readname("NAMES = A, B", std::nullopt, 2, 12, 3);
  EXPECT_EQ(r.names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(r.nerr, 3);
  EXPECT_TRUE(console().empty());
}

TEST_F(Parse, ReadNameEndOfFileAndUnbalancedQuotes) {
  {
    const NameRun r = readname("NAMES = A,", "", 3);
    EXPECT_EQ(r.names, (std::vector<std::string>{"A"}));
    EXPECT_EQ(r.nerr, 1);
    expect_boxes(box("  Unexpected END-OF-FILE found after line      1", "  Processing halted."));
  }
  reset_channels();
  {
    const NameRun r = readname("NAMES = A, 'B, C", std::nullopt, 3);
    EXPECT_EQ(r.names, (std::vector<std::string>{"A"}));
    EXPECT_EQ(r.nerr, 1);
    expect_boxes(field_box("Unbalanced quotes detected", "     1", "'B, C"));
  }
}

TEST_F(Parse, ReadNameFailedSubstitution) {
  define("H", std::string(10001, 'V'));  // twice is more than the work text holds
  const NameRun r = readname("NAMES = %H%%H%", std::nullopt, 1, 4, 0, 6);
  EXPECT_EQ(r.nerr, 1);  // counted once, and the work text is still used
  EXPECT_EQ(r.names, (std::vector<std::string>{"VVVV"}));
  const std::vector<std::string> got = console();
  const std::vector<std::string> tail = lines(field_box("Error substituting symbols", "     6",
                                                        " %H%%H%"));
  ASSERT_GE(got.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<long>(tail.size()), got.end()), tail);
}

}  // namespace
