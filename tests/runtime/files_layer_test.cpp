// The file layer: QOR_OPEN, QOR_OPNDIR, QOR_INQUIRE, QOR_CLOSE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/files_fixture.h"

namespace {

using qor_test::fixed;
using qor_test::len;
using qor_test::rtrim;

// Drives QOR_OPEN, QOR_OPNDIR, QOR_INQUIRE and QOR_CLOSE against real files in the temporary
// directory and compares return codes, unit state, file contents and console text. The wrappers
// turn strings into the pointer and length arguments the routines take; the shorter overloads add
// the temporary directory and the extension dat. Results are then checked from outside the
// routines, through qor::io, the file system and the recorded console. The table-driven tests
// reuse one unit, so each round has to leave it closed before the next one opens it. Changes to
// the shared blocks, such as symbols or QORCMP.ICMP, last until TearDown restores them.
class Layer : public qor_test::FilesTest {
 protected:
  // The slash is part of the value because the directory, name and extension are joined with
  // nothing added after the directory.
  std::string d() const { return dir() + "/"; }

  // The four text lengths follow all other arguments, in the order of the texts themselves. The
  // texts are passed unpadded, so an empty option string has length 0. IERR starts at -9, a value
  // no case expects, which makes a call that fails to set it show up as a mismatch.
  static int64_t open(int64_t unit, const std::string& dir, const std::string& name,
                      const std::string& ext, const std::string& opts) {
    int64_t ierr = -9;
    QOR_OPEN(&unit, dir.data(), name.data(), ext.data(), opts.data(), &ierr, len(dir), len(name),
             len(ext), len(opts));
    return ierr;
  }
  int64_t open(const std::string& name, const std::string& opts, int64_t unit = kUnit) const {
    return open(unit, d(), name, "dat", opts);
  }
  // Returns the code without checking it, since several tests expect a refusal.
  static int64_t close(int64_t unit, const std::string& opts) {
    int64_t ierr = -9;
    QOR_CLOSE(&unit, opts.data(), &ierr, len(opts));
    return ierr;
  }
  struct Answer {
    int64_t ierr, ival, unit;
    std::string cval;
  };
  // Unit, integer and text answers are all presettable outputs, so each starts with a recognisable
  // value: 99 for IVAL, twelve # for CVAL. A case that expects "############" therefore states
  // that the text was left alone, while 0 or -1 in IVAL states that it was set. The unit goes in
  // as part of the question and may come back changed.
  static Answer inquire(int64_t unit, const std::string& dir, const std::string& name,
                        const std::string& ext, const std::string& what) {
    Answer a{-9, 99, unit, std::string(12, '#')};
    QOR_INQUIRE(&a.unit, dir.data(), name.data(), ext.data(), what.data(), a.cval.data(), &a.ival,
                &a.ierr, len(dir), len(name), len(ext), len(what), len(a.cval));
    // Answers arrive blank-padded to the 12 characters of the buffer, so "FORMATTED" would
    // otherwise carry three blanks. The # filling has no blanks and passes through unchanged.
    a.cval = rtrim(a.cval);
    return a;
  }
  Answer inquire(int64_t unit, const std::string& name, const std::string& what) const {
    return inquire(unit, d(), name, "dat", what);
  }
  // Uses EXPECT rather than ASSERT, so a failed write is reported and the calling test still goes
  // on to close its unit.
  static void write(int64_t unit, const std::string& record) {
    EXPECT_EQ(qor::io::write_record(unit, record), 0);
  }
  // The box of one bad option field.
  static std::vector<std::string> option_box(const std::string& fname, const std::string& message) {
    // The blank first and last-but-one lines belong to the box. Trailing blanks are dropped
    // through lines() because console() drops them too, so both sides compare equal.
    return lines({
        "",
        "     +---------------------- ERROR ---------------------+",
        "",
        "        Error opening file \"" + fname + "\".",
        "        " + message,
        "",
        "     +--------------------------------------------------+",
    });
  }
  // Produces a name that matches the one on disk only if both separators and letter case are
  // translated. The cast to unsigned char matters because std::toupper is undefined for negative
  // values other than EOF.
  static std::string backslash_upper(std::string s) {
    std::replace(s.begin(), s.end(), '/', '\\');
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
  }
};

TEST_F(Layer, OpenByStatus) {
  struct Case {
    std::string opts;
    bool existing;
    int64_t ierr;
    bool file_after;
    std::string access, form;  // of the unit when opened
  };
  // An empty or blank option text acts like STATUS=UNKNOWN. DIRECT access gives an unformatted
  // unit without FORM being named, and sequential access a formatted one. RECL=12X passes here,
  // and one trailing comma is accepted, although an empty field between two commas is an error in
  // BadOptionsWriteTheirBoxes.
  const std::vector<Case> cases = {
      {"", false, 0, true, "SEQUENTIAL", "FORMATTED"},  // UNKNOWN creates
      {"   ", true, 0, true, "SEQUENTIAL", "FORMATTED"},
      {"STATUS=OLD", false, 1, false, "", ""},
      {"STATUS=OLD", true, 0, true, "SEQUENTIAL", "FORMATTED"},
      {"status=old, readonly", true, 0, true, "SEQUENTIAL", "FORMATTED"},
      {"STATUS=NEW", false, 0, true, "SEQUENTIAL", "FORMATTED"},
      {"STATUS=SCRATCH", false, 0, false, "SEQUENTIAL", "FORMATTED"},
      {"FORM=UNFORMATTED", false, 0, true, "SEQUENTIAL", "UNFORMATTED"},
      {"ACCESS=SEQUENTIAL, FORM=UNFORMATTED", false, 0, true, "SEQUENTIAL", "UNFORMATTED"},
      {"STATUS=UNKNOWN,CARRIAGECONTROL=FORTRAN,RECL=12X", false, 0, true, "SEQUENTIAL",
       "FORMATTED"},
      {"STATUS=OLD,", true, 0, true, "SEQUENTIAL", "FORMATTED"},  // a trailing comma
      {"ACCESS=DIRECT,RECL=3,STATUS=OLD", true, 0, true, "DIRECT", "UNFORMATTED"},
      {"ACCESS=DIRECT,RECL=3,STATUS=OLD", false, 1, false, "", ""},
      {"ACCESS=DIRECT,RECL=3", false, 0, true, "DIRECT", "UNFORMATTED"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // A new name for each case, f1, f2 and so on, keeps a file created by one case from satisfying
    // STATUS=OLD in the next.
    const std::string name = "f" + std::to_string(++i);
    if (c.existing) write_file(path(name + ".dat"), "old\n");
    EXPECT_EQ(open(name, c.opts), c.ierr) << c.opts;
    // The scratch case is the one that opens with code 0 and still expects no file: nothing
    // appears under the given name.
    EXPECT_EQ(exists(path(name + ".dat")), c.file_after) << c.opts;
    EXPECT_EQ(qor::io::is_open(kUnit), c.ierr == 0) << c.opts;
    if (c.ierr == 0) {
      EXPECT_EQ(qor::io::access_of_unit(kUnit), c.access) << c.opts;
      EXPECT_EQ(qor::io::form_of_unit(kUnit), c.form) << c.opts;
    }
    // Runs after failed opens as well, so it also shows that closing an unconnected unit returns
    // 0.
    EXPECT_EQ(close(kUnit, ""), 0);
  }
  EXPECT_TRUE(console().empty());  // a failed open has no box of its own
}

TEST_F(Layer, NewOverwritesAndAppendAppends) {
  struct Case {
    std::string before, opts, after;
  };
  // Without APPEND, writing starts at the first record and the one written record ends the file,
  // so "two" and "three" are gone even though the status was not NEW. With APPEND the record goes
  // after the last line, and "one\ntwo" first gains the missing line end, giving "one\ntwo\nnew\n"
  // rather than "one\ntwonew\n".
  const std::vector<Case> cases = {
      {"one\ntwo\nthree\n", "STATUS=NEW", "new\n"},
      {"one\ntwo\nthree\n", "", "new\n"},
      {"one\ntwo\nthree\n", "ACCESS=APPEND,STATUS=OLD", "one\ntwo\nthree\nnew\n"},
      {"", "ACCESS=APPEND,STATUS=OLD", "new\n"},  // an empty file stays at its start
      {"one\ntwo", "ACCESS=APPEND", "one\ntwo\nnew\n"},  // a last line without its end
  };
  for (const Case& c : cases) {
    // Rewrites the file for every case, because the previous round changed it.
    write_file(path("a.dat"), c.before);
    ASSERT_EQ(open("a", c.opts), 0) << c.opts;
    write(kUnit, "new");
    // The close has to come before contents(), which reads the file through a separate stream and
    // would miss records still buffered in the unit.
    EXPECT_EQ(close(kUnit, "STATUS=KEEP"), 0);
    EXPECT_EQ(contents(path("a.dat")), c.after) << c.opts;
  }
}

TEST_F(Layer, BadOptionsWriteTheirBoxes) {
  const std::string fname = d() + "x.dat";
  struct Case {
    std::string opts;
    int64_t ierr;
    std::vector<std::string> messages;  // one box each, in order
  };
  // Parsing goes on after a bad field: the first case gets two boxes, and returns 10 for FORM
  // although STATUS=OLDE alone would give 20. A later good field does not clear the error, as
  // FORM=X,STATUS=OLD still returns 10. Boxes quote the field without its outer blanks but keep
  // inner ones and the case of its letters, as in RECL=abc.
  const std::vector<Case> cases = {
      {"STATUS=OLDE,FORM=PRINTED", 10,
       {"Invalid STATUS specified: \"STATUS=OLDE\".", "Invalid FORM specified: \"FORM=PRINTED\"."}},
      {"STATUS=NEWFILE", 20, {"Invalid STATUS specified: \"STATUS=NEWFILE\"."}},
      {"ACCESS=APPENDX", 30, {"Invalid ACCESS specified: \"ACCESS=APPENDX\"."}},
      {"CARRIAGECONTROL=NONE", 40,
       {"Invalid CARRIAGECONTROL specified: \"CARRIAGECONTROL=NONE\"."}},
      {"RECL=0", 50, {"Invalid RECL specified: \"RECL=0\"."}},
      {"RECL=abc", 50, {"Invalid RECL specified: \"RECL=abc\"."}},
      {"FORM", 10, {"Invalid FORM specified: \"FORM\"."}},  // no value
      {"FORMAT=FORMATTED", 100, {"Invalid option specified: \"FORMAT=FORMATTED\"."}},
      {"STAT=OLD", 100, {"Invalid option specified: \"STAT=OLD\"."}},
      {"STATUS=OLD,,FORM=FORMATTED", 100, {"Invalid option specified: \"\"."}},
      {"FORM=FORMATTED   X", 10, {"Invalid FORM specified: \"FORM=FORMATTED   X\"."}},
      {"  status = old , FORM=X ", 10, {"Invalid FORM specified: \"FORM=X\"."}},
      {"FORM=X,STATUS=OLD", 10, {"Invalid FORM specified: \"FORM=X\"."}},  // later fields read
  };
  for (const Case& c : cases) {
    // The whole console is compared below, so boxes from earlier cases must be gone first.
    reset_channels();
    EXPECT_EQ(open("x", c.opts), c.ierr) << c.opts;
    EXPECT_FALSE(qor::io::is_open(kUnit)) << c.opts;
    // A bad option stops the open before any file is made, even where the status would allow
    // creating one.
    EXPECT_FALSE(exists(fname)) << c.opts;
    std::vector<std::string> expect;
    for (const std::string& m : c.messages) {
      const std::vector<std::string> box = option_box(fname, m);
      expect.insert(expect.end(), box.begin(), box.end());
    }
    EXPECT_EQ(console(), expect) << c.opts;
    // Option errors go to the console channel alone.
    EXPECT_TRUE(report().empty());
  }
}

TEST_F(Layer, RefusedOpens) {
  // A built name past 80 characters: never the name cut at 80.
  const std::string dir70 = d() + std::string(70 - d().size(), 'd') + "/";
  // The directory text is 71 characters with its slash, PLANTNAME makes 80 and .ppd makes 84. A
  // name cut at 80 would thus be PLANTNAME without extension inside this directory, which the
  // is_empty check would reveal. The padding needs d() to be no longer than 70 characters.
  std::filesystem::create_directory(dir70);
  EXPECT_EQ(open(kUnit, dir70, "PLANTNAME", "ppd", ""), 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir70));
  // Unit 0 is refused with 1, and before the file is created.
  EXPECT_EQ(open(0, d(), "zero", "dat", ""), 1);
  EXPECT_FALSE(exists(path("zero.dat")));
  // With this value the routines answer 2, for sequential and direct opens and for inquiries
  // alike. It stays set for the rest of the test, so checks that need a working platform have to
  // come before it.
  QORCMP.ICMP = 0;
  EXPECT_EQ(open("p", ""), 2);
  EXPECT_EQ(open("p", "ACCESS=DIRECT,RECL=3"), 2);
  EXPECT_EQ(inquire(kUnit, "p", "EXIST").ierr, 2);
  EXPECT_FALSE(exists(path("p.dat")));
  EXPECT_TRUE(console().empty());
}

TEST_F(Layer, SymbolsInNames) {
  // The value ends in a slash, so %D% followed by m and dat becomes the full path of m.dat.
  define("D", d());
  write_file(path("m.dat"), "x\n");
  EXPECT_EQ(open(kUnit, "%D%", "m", "dat", "STATUS=OLD"), 0);
  EXPECT_EQ(close(kUnit, ""), 0);
  // Direct access names are taken as they stand.
  EXPECT_EQ(open(kUnit, "%D%", "m", "dat", "ACCESS=DIRECT,RECL=3,STATUS=OLD"), 1);
  // The same unsubstituted text that the direct open could not find is found here, because the
  // inquiry replaces %D%. An IVAL of -1 means true.
  const Answer a = inquire(0, "%D%", "m", "dat", "EXIST");
  EXPECT_EQ(a.ierr, 0);
  EXPECT_EQ(a.ival, -1);
}

TEST_F(Layer, OpenDirectTakesTheNameItIsGiven) {
  const std::string name = path("direct.dat");
  write_file(name, std::string(24, 'z'));
  struct Case {
    int64_t lfn_less;  // how much shorter than the name LFN+5 is
    std::string status;
    int64_t ierr;
  };
  // KEP is a status for closing, so the open refuses it, while lower-case old is accepted. NEW
  // succeeds although the file is already there.
  const std::vector<Case> cases = {
      {0, "OLD", 0}, {0, "old", 0}, {0, "NEW", 0}, {0, "SCR", 0},
      {2, "OLD", 1},  // a cut name is not opened
      {0, "KEP", 1},
  };
  for (const Case& c : cases) {
    const std::string fname = fixed(name, 80), status = fixed(c.status, 12), action = "WRITE";
    // The routine takes the name length as LFN+5, so a 30-character name is passed as LFN 25. With
    // lfn_less 2 it becomes 23, and the name ends at "direct.d", two characters early.
    const int64_t unit = kUnit, recl = 3, lfn = len(name) - 5 - c.lfn_less;
    int64_t ierr = -9;
    QOR_OPNDIR(&unit, fname.data(), &lfn, status.data(), &recl, action.data(), &ierr, len(fname),
               len(status), len(action));
    EXPECT_EQ(ierr, c.ierr) << c.status << c.lfn_less;
    EXPECT_EQ(qor::io::is_open(kUnit), c.ierr == 0);
    if (c.ierr == 0) {
      EXPECT_EQ(qor::io::access_of_unit(kUnit), "DIRECT");
    }
    // Closes through qor::io, so this test does not depend on QOR_CLOSE; it also runs after the
    // refused cases.
    qor::io::close(kUnit);
  }
  EXPECT_FALSE(exists(name.substr(0, name.size() - 2)));
}

TEST_F(Layer, CloseKeepsDeletesOrRefuses) {
  struct Case {
    std::string opts;
    int64_t ierr;
    bool kept, still_open;
  };
  // Closing without a status keeps the file. DELETE needs its STATUS= key: alone it is an invalid
  // option with code 100, and nothing is deleted. Every refused close leaves the unit connected.
  const std::vector<Case> cases = {
      {"STATUS=KEEP", 0, true, false},    {"status=keep", 0, true, false},
      {"", 0, true, false},               {"  ", 0, true, false},
      {"STATUS=DELETE", 0, false, false}, {" status = delete ", 0, false, false},
      {"STATUS=SAVE", 10, true, true},    {"FOO=1", 100, true, true},
      {"DELETE", 100, true, true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(open("c", ""), 0);
    write(kUnit, "data");
    EXPECT_EQ(close(kUnit, c.opts), c.ierr) << c.opts;
    EXPECT_EQ(qor::io::is_open(kUnit), c.still_open) << c.opts;
    // Releases the unit after a refused close, so that the next round can open it again. It comes
    // before the file check, which then sees the final state.
    qor::io::close(kUnit);
    EXPECT_EQ(exists(path("c.dat")), c.kept) << c.opts;
  }
  EXPECT_EQ(close(kUnit + 1, "STATUS=DELETE"), 0);  // not open: nothing to do
}

TEST_F(Layer, CloseMessages) {
  struct Case {
    std::string opts, message;
  };
  const std::vector<Case> cases = {
      {"STATUS=SAVE", "Invalid STATUS specified: \"STATUS=SAVE\"."},
      {"FOO=1", "Invalid option specified: \"FOO=1\"."},
      {"DELETE", "Invalid option specified: \"\"."},  // after the parser's own box
  };
  for (const Case& c : cases) {
    reset_channels();
    ASSERT_EQ(open("c", ""), 0);
    close(kUnit, c.opts);
    // The text holds the number 63, so it has to change together with kUnit.
    const std::vector<std::string> tail = {
        "",
        "    ===== ERROR from QOR_CLOSE =====",
        "    Error closing logical unit  63.",
        "    " + c.message,
    };
    // Only the last four lines are compared, because a parser box may stand before them. The size
    // check comes first since out.end() - 4 is invalid on a shorter vector.
    const std::vector<std::string> out = console();
    ASSERT_GE(out.size(), tail.size()) << c.opts;
    EXPECT_EQ(std::vector<std::string>(out.end() - 4, out.end()), tail) << c.opts;
    // Demands extra output for DELETE and none for the other two, so it fails both if the parser
    // box is missing and if an unexpected one appears.
    EXPECT_EQ(out.size() > tail.size(), c.opts == "DELETE") << c.opts;
    qor::io::close(kUnit);
  }
}

TEST_F(Layer, InquireByNameAndByUnit) {
  write_file(path("here.dat"), "x\n");
  ASSERT_EQ(open("seq", ""), 0);
  // A second unit with other properties, 64 next to 63, shows that an answer belongs to the unit
  // asked about. TearDown closes units up to kUnit + 1, which covers both.
  ASSERT_EQ(open("dir", "ACCESS=DIRECT,RECL=2", kUnit + 1), 0);
  struct Case {
    int64_t unit;
    std::string name, what;
    int64_t ierr, ival, unit_out;
    std::string cval;
  };
  const int64_t u = kUnit;
  // An empty name with a positive unit asks about the unit; a name with unit 0 or -1 asks about
  // the file. NUMBER returns its answer in the unit argument: 63 for seq, and -1 for here,
  // replacing the 7 passed in. Unknown keywords give IERR 1 and IVAL 0. Text answers fall back to
  // UNDEFINED when nothing is connected, with IERR still 0.
  const std::vector<Case> cases = {
      {0, "missing", "EXIST", 0, 0, 0, "############"},
      {0, "here", "EXIST", 0, -1, 0, "############"},
      {0, "here", "  exist", 0, -1, 0, "############"},
      {0, "here", "SIZE", 1, 0, 0, "############"},
      {0, "here", "EXISTS", 1, 0, 0, "############"},
      {u, "", "OPENED", 0, -1, u, "############"},
      {u + 5, "", "OPENED", 0, 0, u + 5, "############"},
      {0, "seq", "NUMBER", 0, 0, u, "############"},
      {0, "dir", "NUMBER", 0, 0, u + 1, "############"},
      {7, "here", "NUMBER", 0, 0, -1, "############"},
      {u, "", "ACCESS", 0, 0, u, "SEQUENTIAL"},
      {u, "", "FORM", 0, 0, u, "FORMATTED"},
      {u + 1, "", "ACCESS", 0, 0, u + 1, "DIRECT"},
      {u + 1, "", "FORM", 0, 0, u + 1, "UNFORMATTED"},
      {u + 5, "", "FORM", 0, 0, u + 5, "UNDEFINED"},
      {0, "seq", "ACCESS", 0, 0, 0, "SEQUENTIAL"},
      {-1, "dir", "FORM", 0, 0, -1, "UNFORMATTED"},
      {0, "here", "ACCESS", 0, 0, 0, "UNDEFINED"},  // exists, but no unit holds it
  };
  for (const Case& c : cases) {
    const Answer a = inquire(c.unit, c.name, c.what);
    EXPECT_EQ(a.ierr, c.ierr) << c.what << " " << c.name;
    EXPECT_EQ(a.ival, c.ival) << c.what << " " << c.name;
    EXPECT_EQ(a.unit, c.unit_out) << c.what << " " << c.name;
    EXPECT_EQ(a.cval, c.cval) << c.what << " " << c.name;
  }
}

TEST_F(Layer, InquireNeverAnswersForACutName) {
  // The first 80 characters of the name are a file that is open; the whole
  // name is another file, which does not exist.
  const std::string base = d() + std::string(80 - d().size() - 4, 'n');
  // The base is 76 characters, so with .dat the name is exactly 80 long. The longer name below
  // comes to 82.
  write_file(base + ".dat", "x\n");
  ASSERT_EQ(open(kUnit, "", base, "dat", "STATUS=OLD"), 0);
  const std::string longer = base + "xx";
  // Each kind of question has its own way to say no: 0 for EXIST, unit -1 for NUMBER, UNDEFINED
  // for FORM.
  EXPECT_EQ(inquire(0, "", longer, "dat", "EXIST").ival, 0);
  EXPECT_EQ(inquire(0, "", longer, "dat", "NUMBER").unit, -1);
  EXPECT_EQ(inquire(0, "", longer, "dat", "FORM").cval, "UNDEFINED");
  // The 80-character name is still answered, which places the limit after 80 and not before it.
  EXPECT_EQ(inquire(0, "", base, "dat", "NUMBER").unit, kUnit);
}

TEST_F(Layer, MixedCaseAndBackslashNames) {
  std::filesystem::create_directory(path("Data"));
  write_file(path("Data/Plant.PPD"), "content\n");
  // The whole path is converted, the temporary directory included, so the lookup has to match
  // every directory on the way and not just the last.
  const std::string dir = backslash_upper(d() + "Data/");
  EXPECT_EQ(inquire(0, dir, "plant", "ppd", "EXIST").ival, -1);
  ASSERT_EQ(open(kUnit, dir, "PLANT", "ppd", "STATUS=OLD, READONLY"), 0);
  std::string line;
  EXPECT_EQ(qor::io::read_line(kUnit, line), 0);
  EXPECT_EQ(line, "content");
  // A third spelling of the name leads to the same unit, so the match with an open file ignores
  // case as well.
  EXPECT_EQ(inquire(0, dir, "Plant", "PPD", "NUMBER").unit, kUnit);
  EXPECT_EQ(close(kUnit, ""), 0);
  // A new file goes into the existing directory, under the name as written.
  ASSERT_EQ(open(kUnit, dir, "NEW", "log", ""), 0);
  write(kUnit, "log");
  EXPECT_EQ(close(kUnit, ""), 0);
  // The directory resolves to the existing Data, but NEW.log keeps its mixed spelling because
  // there is no file to match.
  EXPECT_EQ(contents(path("Data/NEW.log")), "log\n");
}

}  // namespace
