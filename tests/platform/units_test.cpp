// The numbered-unit run time: open statuses and the write rule, append,
// formatted and unformatted records, direct access, inquiries, name mapping,
// the preconnected streams and the fatal stop.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/units.h"
#include "support/named_pipe.h"

namespace io = qor::io;
namespace fs = std::filesystem;
using qor::CText;
using qor::Text;

namespace {

// A missing file and an empty one both give "", so tests that must tell them apart also ask
// fs::exists.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the old contents. The string carries its own length, so NUL bytes are written too.
void spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Going through unsigned char keeps a byte such as 0xff at two digits; a negative char would be
// widened and overflow the three-byte buffer's "ff" plus NUL.
std::string hex(const std::string& bytes) {
  std::string out;
  char b[3];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// The default status creates a missing file and keeps the contents of an existing one at the open.
io::OpenSpec spec_for(const std::string& name, io::Status status = io::Status::Unknown) {
  io::OpenSpec s;
  s.name = name;
  s.status = status;
  return s;
}

// Each test gets a new directory and may use units 10 to 19 freely, because TearDown closes those.
// A test that connects another numbered unit has to close it itself.
class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template must be a writable array.
    char templ[] = "/tmp/qor_units_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    for (int64_t u = 10; u <= 19; ++u) io::close(u);
    // A test may have opened a preconnected unit on a file in the directory; closing it returns it
    // to its stream before the directory goes.
    for (int64_t u : {io::kConsoleUnit, io::kLastResortUnit, io::kInputUnit}) io::close(u);
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The order of the names is unspecified; the tests here only ask whether the list is empty.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }

  std::string dir_;
};

// ---- open statuses, the write rule, append --------------------------------

TEST_F(Units, OpenStatuses) {
  // The open alone decides content_after, since nothing is written. Of the statuses tried on an
  // existing file, Replace is the one that empties it; New and Unknown leave its three lines until
  // the first write.
  struct Case {
    const char* what;
    bool exists;
    io::Status status;
    int want;
    bool file_after;
    const char* content_after;  // content after the open, before any write
  } cases[] = {
      {"old, missing", false, io::Status::Old, io::kError, false, ""},
      {"old, existing", true, io::Status::Old, 0, true, "a\nb\nc\n"},
      {"unknown, missing: created", false, io::Status::Unknown, 0, true, ""},
      {"unknown, existing: kept at open", true, io::Status::Unknown, 0, true, "a\nb\nc\n"},
      {"new, existing: kept at open", true, io::Status::New, 0, true, "a\nb\nc\n"},
      {"replace, existing: emptied", true, io::Status::Replace, 0, true, ""},
  };
  for (const auto& c : cases) {
    const std::string p = path("f.txt");
    // Each case starts without the file; removing one that is not there is no error.
    fs::remove(p);
    if (c.exists) spit(p, "a\nb\nc\n");
    EXPECT_EQ(io::open(11, spec_for(p, c.status)), c.want) << c.what;
    EXPECT_EQ(io::is_open(11), c.want == 0) << c.what;
    io::close(11);
    EXPECT_EQ(fs::exists(p), c.file_after) << c.what;
    if (c.file_after) {
      EXPECT_EQ(slurp(p), c.content_after) << c.what;
    }
  }
  EXPECT_EQ(io::open(11, spec_for(dir_)), io::kError) << "a directory is no file";
  // No directories are created on the way to a file.
  EXPECT_EQ(io::open(11, spec_for(path("no/such/dir/f.txt"))), io::kError);
  EXPECT_EQ(io::open(11, spec_for("   ")), io::kError) << "a blank name";
  EXPECT_FALSE(io::is_open(11));
}

// A file to read (status Old) must be a regular file: a named pipe or a
// device is refused as a missing file is, at once (never waiting for a
// writer), and does not exist for the inquiry.  Written files keep every
// kind: a report may go to a device.
TEST_F(Units, OnlyARegularFileIsAFileToRead) {
  qor::test::NamedPipe pipe(path("pipe"));
  io::OpenSpec spec = spec_for(pipe.path(), io::Status::Old);
  EXPECT_EQ(io::open(11, spec), io::kError);
  spec.readonly = true;
  // Tried again read-only, because a plain read-only open of a pipe waits until a writer appears;
  // the refusal has to come without that wait.
  EXPECT_EQ(io::open(11, spec), io::kError);
  EXPECT_FALSE(io::is_open(11));
  EXPECT_FALSE(io::file_exists(pipe.path()));
  EXPECT_EQ(io::open(11, spec_for("/dev/null", io::Status::Old)), io::kError);
  EXPECT_FALSE(io::file_exists("/dev/null"));
  // The same device is accepted under Unknown, the status for files to write, so the kind of file
  // is judged only together with the status.
  EXPECT_EQ(io::open(11, spec_for("/dev/null", io::Status::Unknown)), 0);
  EXPECT_EQ(io::write_record(11, CText("kept nowhere")), 0);
  io::close(11);
  // A regular file, also through a symbolic link, is read.
  spit(path("f.txt"), "a\n");
  fs::create_symlink(path("f.txt"), path("link"));
  EXPECT_TRUE(io::file_exists(path("link")));
  const std::string link = path("link");
  // The check follows the link to its target, so a link to a regular file passes where the pipe
  // and the device did not.
  io::OpenSpec old = spec_for(link, io::Status::Old);
  old.readonly = true;
  ASSERT_EQ(io::open(11, old), 0);
  std::string line;
  EXPECT_EQ(io::read_line(11, line), 0);
  EXPECT_EQ(line, "a");
  EXPECT_EQ(io::read_line(11, line), io::kEof);
}

TEST_F(Units, AWriteMakesItsRecordTheLast) {
  struct Case {
    const char* what;
    const char* before;  // nullptr: no file
    io::Status status;
    bool append;
    std::vector<std::string> records;
    const char* after;
  } cases[] = {
      {"new on 3 lines, one write", "a\nb\nc\n", io::Status::New, false, {"X"}, "X\n"},
      {"unknown on 3 lines, two writes", "a\nb\nc\n", io::Status::Unknown, false, {"X", "Y"},
       "X\nY\n"},
      {"trailing blanks kept", nullptr, io::Status::Unknown, false, {"AB  ", "", " "},
       "AB  \n\n \n"},
      {"append: next write is line 4", "a\nb\nc\n", io::Status::Old, true, {"X"}, "a\nb\nc\nX\n"},
      {"append: last line gets its LF", "a\nb\nc", io::Status::Old, true, {"X"}, "a\nb\nc\nX\n"},
      {"append to CRLF lines", "a\r\nb\r\n", io::Status::Old, true, {"X"}, "a\r\nb\r\nX\n"},
      {"append: empty file stays at its start", "", io::Status::Old, true, {"X"}, "X\n"},
      {"append to a missing file", nullptr, io::Status::Unknown, true, {"X"}, "X\n"},
      {"append without a write still ends the last line", "a", io::Status::Old, true, {},
       "a\n"},
  };
  for (const auto& c : cases) {
    const std::string p = path("w.txt");
    fs::remove(p);
    // A null before means that the file is missing at the open, which is a different case from an
    // empty file.
    if (c.before != nullptr) spit(p, c.before);
    io::OpenSpec s = spec_for(p, c.status);
    s.append = c.append;
    ASSERT_EQ(io::open(11, s), 0) << c.what;
    for (const auto& r : c.records) EXPECT_EQ(io::write_record(11, CText(r)), 0) << c.what;
    // The close comes before the contents are read because it writes out what is buffered. For the
    // append case with no records, the file must hold the missing line end by then.
    EXPECT_EQ(io::close(11), 0) << c.what;
    EXPECT_EQ(slurp(p), c.after) << c.what;
  }
}

TEST_F(Units, WriteAfterReadOrRewindCutsThere) {
  const std::string p = path("r.txt");
  char buf[4];
  spit(p, "1\n2\n3\n");
  ASSERT_EQ(io::open(11, spec_for(p, io::Status::Old)), 0);
  // After this read the position is behind "1", so the write puts X in place of "2" and drops "3".
  ASSERT_EQ(io::read_record(11, Text(buf, 4)), 0);
  ASSERT_EQ(io::write_record(11, "X"), 0);
  EXPECT_EQ(io::read_record(11, Text(buf, 4)), io::kEof) << "the write made X the last record";
  io::close(11);
  EXPECT_EQ(slurp(p), "1\nX\n");

  ASSERT_EQ(io::open(11, spec_for(p, io::Status::Old)), 0);
  ASSERT_EQ(io::read_record(11, Text(buf, 4)), 0);
  // The rewind takes the position back to the start, so the next write keeps none of the three old
  // lines.
  ASSERT_EQ(io::rewind(11), 0);
  ASSERT_EQ(io::write_record(11, "Y"), 0);
  io::close(11);
  EXPECT_EQ(slurp(p), "Y\n");
}

TEST_F(Units, ReadOnlyConnections) {
  const std::string p = path("ro.txt");
  spit(p, "line\n");
  io::OpenSpec s = spec_for(p, io::Status::Old);
  s.readonly = true;
  ASSERT_EQ(io::open(11, s), 0);
  std::string line;
  EXPECT_EQ(io::read_line(11, line), 0);
  EXPECT_EQ(line, "line");
  // The refusal is reported by the write itself, and the file must be unchanged after the close.
  EXPECT_EQ(io::write_record(11, "no"), io::kError);
  io::close(11);
  EXPECT_EQ(slurp(p), "line\n");

  // Root is not held back by permission bits, so the 0444 case below would not be exercised.
  if (geteuid() == 0) return;  // root may write anything
  // A file the process may only read is connected read-only, not refused.
  chmod(p.c_str(), 0444);
  // The open succeeds even though New suggests writing. A caller learns that the connection is
  // read-only when the write returns kError, not from the open.
  ASSERT_EQ(io::open(11, spec_for(p, io::Status::New)), 0);
  EXPECT_EQ(io::read_line(11, line), 0);
  EXPECT_EQ(io::write_record(11, "no"), io::kError);
  io::close(11);
  EXPECT_EQ(slurp(p), "line\n");
}

// ---- close ------------------------------------------------------------------

TEST_F(Units, CloseKeepsOrDeletes) {
  const std::string p = path("c.txt");
  // The first pass leaves the file in place, so the second opens an existing file and then deletes
  // it through the close.
  for (bool remove : {false, true}) {
    ASSERT_EQ(io::open(11, spec_for(p)), 0);
    io::write_record(11, "x");
    EXPECT_EQ(io::close(11, remove), 0);
    EXPECT_FALSE(io::is_open(11));
    EXPECT_EQ(fs::exists(p), !remove);
  }
  EXPECT_EQ(io::close(11), 0) << "closing an unconnected unit is a no-op";
}

TEST_F(Units, PreconnectedUnitsStayAndReturnToTheirStream) {
  for (int64_t u : {io::kConsoleUnit, io::kLastResortUnit, io::kInputUnit}) {
    EXPECT_TRUE(io::is_open(u)) << u;
    // The delete flag has no effect on a preconnected stream: the call returns 0 and the unit
    // stays connected.
    EXPECT_EQ(io::close(u, true), 0) << u;
    EXPECT_TRUE(io::is_open(u)) << "closing a preconnected unit only flushes: " << u;
  }
  // The streams work in one direction: the input unit refuses a write and the console refuses a
  // read.
  EXPECT_EQ(io::write_record(io::kInputUnit, "x"), io::kError);
  char buf[2];
  EXPECT_EQ(io::read_record(io::kConsoleUnit, Text(buf, 2)), io::kError);

  // Unit 20 opened on a file writes there; closed (even with delete) it is
  // the last-resort stream again.
  const std::string p = path("twenty.txt");
  ASSERT_EQ(io::open(io::kLastResortUnit, spec_for(p)), 0);
  EXPECT_EQ(io::unit_of_file(p), io::kLastResortUnit);
  io::write_record(io::kLastResortUnit, "to the file");
  // This ends the connection to the file and not the unit. It is open again at once on its own
  // stream, and the file no longer belongs to a unit.
  EXPECT_EQ(io::close(io::kLastResortUnit), 0);
  EXPECT_TRUE(io::is_open(io::kLastResortUnit));
  EXPECT_EQ(io::unit_of_file(p), -1);
  EXPECT_EQ(slurp(p), "to the file\n");
}

// ---- units that are not connected, unit numbers, reopen ----------------------

TEST_F(Units, UnconnectedAndInvalidUnits) {
  ASSERT_EQ(chdir(dir_.c_str()), 0);  // a stray file would land here
  char buf[4] = {'#', '#', '#', '#'};
  int64_t got = 7;
  const unsigned char raw[2] = {1, 2};
  // 99 is a valid number with no connection, while 0 and -3 can never be connected. Reads and
  // writes answer kNotConnected for all three, and flush and close are no-ops that return 0.
  for (int64_t u : {int64_t{99}, int64_t{0}, int64_t{-3}}) {
    EXPECT_FALSE(io::is_open(u)) << u;
    EXPECT_EQ(io::write_record(u, "lost"), io::kNotConnected) << u;
    EXPECT_EQ(io::write_partial(u, "lost"), io::kNotConnected) << u;
    EXPECT_EQ(io::write_unformatted(u, raw, 2), io::kNotConnected) << u;
    EXPECT_EQ(io::write_direct(u, 1, raw, 2), io::kNotConnected) << u;
    EXPECT_EQ(io::read_record(u, Text(buf, 4)), io::kNotConnected) << u;
    EXPECT_EQ(io::read_unformatted(u, buf, 4, &got), io::kNotConnected) << u;
    EXPECT_EQ(io::read_direct(u, 1, buf, 4), io::kNotConnected) << u;
    EXPECT_EQ(io::flush(u), 0) << u;
    EXPECT_EQ(io::close(u), 0) << u;
    EXPECT_EQ(io::form_of_unit(u), "UNDEFINED") << u;
  }
  // The failed reads must not have padded or cleared the caller's field.
  EXPECT_EQ(std::string(buf, 4), "####");
  EXPECT_TRUE(listing().empty());
  // Only the open tells a bad number from an unconnected one. It refuses before touching the file
  // system, so the directory stays empty.
  EXPECT_EQ(io::open(0, spec_for(path("zero.txt"))), io::kBadUnit);
  EXPECT_EQ(io::open(-1, spec_for(path("neg.txt"))), io::kBadUnit);
  EXPECT_TRUE(listing().empty());
  // The working directory belongs to the whole process, and TearDown is about to delete the
  // current one.
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(Units, ReopenClosesTheOldConnection) {
  const std::string a = path("a.txt"), b = path("b.txt");
  ASSERT_EQ(io::open(11, spec_for(a)), 0);
  io::write_record(11, "a1");
  ASSERT_EQ(io::open(11, spec_for(b)), 0);
  // Unit 11 is already connected to b.txt, so the text must have reached a.txt during the reopen
  // and not at some later close.
  EXPECT_EQ(slurp(a), "a1\n") << "the old file was flushed and closed";
  EXPECT_EQ(io::unit_of_file(a), -1);
  io::write_record(11, "b1");
  // A unit may reopen the file it holds itself. The position is then at the start again, so "b2"
  // replaces "b1" instead of following it.
  ASSERT_EQ(io::open(11, spec_for(b)), 0) << "reopening the same file is no conflict";
  io::write_record(11, "b2");
  io::close(11);
  EXPECT_EQ(slurp(a), "a1\n");
  EXPECT_EQ(slurp(b), "b2\n");
}

TEST_F(Units, AFileOnTwoUnitsIsRefused) {
  fs::create_directory(path("Work"));
  const std::string held = path("Work/Plant.txt"), other = path("other.txt");
  ASSERT_EQ(io::open(11, spec_for(held)), 0);
  ASSERT_EQ(io::open(12, spec_for(other)), 0);
  // The three spellings differ in case, in the separator and by a "./" part, yet reach the same
  // file. The conflict must therefore be found on the file and not by comparing the names as text.
  for (const std::string& spelling : {held, path("WORK\\plant.TXT"), path("work/./PLANT.txt")}) {
    // A refused open is checked before the old connection is given up: unit 12 must still hold
    // other.txt, as the write after the loop shows.
    EXPECT_EQ(io::open(12, spec_for(spelling)), io::kInUse) << spelling;
    EXPECT_EQ(io::open(13, spec_for(spelling)), io::kInUse) << spelling;
    EXPECT_FALSE(io::is_open(13));
  }
  // Unit 12 kept its own file.
  io::write_record(12, "still other");
  io::close(12);
  EXPECT_EQ(slurp(other), "still other\n");
}

// ---- inquiries and name mapping ----------------------------------------------

TEST_F(Units, InquireByFileAndByUnit) {
  fs::create_directories(path("Work/Sub"));
  const std::string p = path("Work/Sub/Plant.PPD");
  spit(p, "x\n");
  io::OpenSpec s = spec_for(p, io::Status::Old);
  s.form = io::Form::Unformatted;
  ASSERT_EQ(io::open(11, s), 0);

  struct Case {
    std::string name;
    bool exists;
    int64_t unit;
    const char* form;
    const char* access;
  } cases[] = {
      {p, true, 11, "UNFORMATTED", "SEQUENTIAL"},
      {path("WORK/SUB/plant.ppd"), true, 11, "UNFORMATTED", "SEQUENTIAL"},
      {path("work\\sub\\PLANT.ppd   "), true, 11, "UNFORMATTED", "SEQUENTIAL"},
      {path("Work/Sub/missing.ppd"), false, -1, "UNDEFINED", "UNDEFINED"},
      {path("Work/Sub"), false, -1, "UNDEFINED", "UNDEFINED"},  // a directory is not a file
      {"", false, -1, "UNDEFINED", "UNDEFINED"},
  };
  // Inquiries accept the same loose spellings as the open. A file that no unit holds gives unit -1
  // and "UNDEFINED" for both form and access.
  for (const auto& c : cases) {
    EXPECT_EQ(io::file_exists(c.name), c.exists) << c.name;
    EXPECT_EQ(io::unit_of_file(c.name), c.unit) << c.name;
    EXPECT_EQ(io::form_of_file(c.name), c.form) << c.name;
    EXPECT_EQ(io::access_of_file(c.name), c.access) << c.name;
  }
  EXPECT_EQ(io::form_of_unit(11), "UNFORMATTED");
  EXPECT_EQ(io::access_of_unit(11), "SEQUENTIAL");
  // The path comes back in the spelling of the file on disk.
  EXPECT_EQ(io::path_of_unit(11), p);
  EXPECT_EQ(io::form_of_unit(io::kConsoleUnit), "FORMATTED");
  // The file still exists after the close, but its unit and form are known only while it is
  // connected.
  io::close(11);
  EXPECT_EQ(io::unit_of_file(p), -1);
  EXPECT_EQ(io::form_of_file(p), "UNDEFINED");
}

TEST_F(Units, MapPath) {
  fs::create_directories(path("Work/Sub"));
  // "c:" is an ordinary directory under the test's own, so the names with "C:" go through the same
  // case matching as the other parts.
  fs::create_directories(path("c:/work"));
  spit(path("Work/Sub/Plant.PPD"), "");
  spit(path("c:/work/plant.ppd"), "");
  spit(path("a\\b"), "");  // a backslash in a real name
  // Names are matched part by part. A part that exists takes its spelling on disk, and from the
  // first missing part on the given spelling is kept: "work/nodir/x.TXT" becomes
  // "Work/nodir/x.TXT". A name that exists exactly as given wins, so the real file "a\b" keeps its
  // backslash. Blank names and names with a NUL inside map to the empty string.
  struct Case {
    std::string name, want;
  } cases[] = {
      {path("Work/Sub/Plant.PPD   "), path("Work/Sub/Plant.PPD")},
      {path("Work\\Sub\\Plant.PPD"), path("Work/Sub/Plant.PPD")},
      {path("WORK/sub/plant.ppd"), path("Work/Sub/Plant.PPD")},
      {path("WORK\\SUB\\PLANT.PPD"), path("Work/Sub/Plant.PPD")},
      {path("work\\sub\\New.Txt"), path("Work/Sub/New.Txt")},
      {path("work/nodir/x.TXT"), path("Work/nodir/x.TXT")},
      {path("a\\b"), path("a\\b")},
      {path("C:\\Work\\PLANT.PPD"), path("c:/work/plant.ppd")},
      {"", ""},
      {"   ", ""},
      {std::string("a\0b", 3), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(io::map_path(c.name), c.want) << c.name;
}

// ---- formatted records -------------------------------------------------------

TEST_F(Units, ReadRecordsPadCutAndEndAtEof) {
  const std::string p = path("in.txt");
  // One line for each edge: shorter than the field, exactly as long, too long, empty, with
  // trailing blanks, and a last one without LF. Two lines end in CRLF to show that the CR is not
  // part of the record.
  spit(p, "short\nexactly8\nlonger than eight\r\n\nkeeps  \r\nlast-no-lf");
  ASSERT_EQ(io::open(11, spec_for(p, io::Status::Old)), 0);
  // got is the length of the whole record without its line end, even where the field is shorter:
  // "longer than eight" gives 17 with 8 characters stored. A caller can detect a cut record by
  // comparing it with the field length.
  struct Case {
    const char* field;
    int64_t got;
  } cases[] = {
      {"short   ", 5}, {"exactly8", 8}, {"longer t", 17},
      {"        ", 0}, {"keeps   ", 7}, {"last-no-", 10},
  };
  char buf[10];
  for (const auto& c : cases) {
    // Refilled for each record, so that blanks left by the previous one cannot pass as padding.
    std::memset(buf, '#', sizeof buf);
    int64_t got = -1;
    ASSERT_EQ(io::read_record(11, Text(buf, 8), &got), 0) << c.field;
    EXPECT_EQ(std::string(buf, 8), c.field);
    EXPECT_EQ(got, c.got) << c.field;
    EXPECT_EQ(std::string(buf + 8, 2), "##") << "wrote past the field";
  }
  std::memset(buf, '#', sizeof buf);
  // The last line without LF was still returned as a full record; the end is reported by the read
  // after it.
  EXPECT_EQ(io::read_record(11, Text(buf, 8)), io::kEof);
  EXPECT_EQ(std::string(buf, 8), "########") << "the field is untouched at the end";
  std::string line = "old";
  EXPECT_EQ(io::read_line(11, line), io::kEof) << "still the end";
  // The rewind also clears the end condition, so reading starts again at the first line.
  EXPECT_EQ(io::rewind(11), 0);
  EXPECT_EQ(io::read_line(11, line), 0);
  EXPECT_EQ(line, "short");
}

TEST_F(Units, PartialRecords) {
  struct Case {
    const char* what;
    // The flag selects write_record, which ends the line, or write_partial, which leaves it open.
    // At the close an open record gets a line end unless its text already finished with one.
    std::vector<std::pair<bool, std::string>> writes;  // (whole record?, text)
    const char* file;
  } cases[] = {
      {"a prompt continued by a record", {{false, "Name? "}, {true, "x"}}, "Name? x\n"},
      {"an open record ends at close", {{true, "a"}, {false, "abc"}}, "a\nabc\n"},
      {"text ending in its own LF gets no other", {{false, "abc\n"}}, "abc\n"},
  };
  for (const auto& c : cases) {
    const std::string p = path("p.txt");
    // Replace empties the file, so the contents of the previous case cannot leak into this one.
    ASSERT_EQ(io::open(11, spec_for(p, io::Status::Replace)), 0);
    for (const auto& [whole, text] : c.writes)
      EXPECT_EQ(whole ? io::write_record(11, CText(text)) : io::write_partial(11, CText(text)), 0);
    io::close(11);
    EXPECT_EQ(slurp(p), c.file) << c.what;
  }
}

// ---- unformatted sequential ----------------------------------------------------

TEST_F(Units, UnformattedFramingIsByteExact) {
  const std::string p = path("u.bin");
  io::OpenSpec s = spec_for(p, io::Status::New);
  s.form = io::Form::Unformatted;
  ASSERT_EQ(io::open(11, s), 0);
  io::RecordBuilder rb;
  // The fields are packed without gaps: 8 + 8 + 2 + 1 + 8 = 27 bytes, which is the 1b in the
  // counts. Each record has a 4-byte little-endian count before and after it, and 258 is stored as
  // 02 01 followed by six zero bytes.
  rb.i64(258).f64(1.0).text("AB").zeros(1).i64(-1);
  ASSERT_EQ(rb.write(11), 0);
  // A null pointer is accepted with length 0. The result is an empty record, just two zero counts,
  // and not a missing one.
  ASSERT_EQ(io::write_unformatted(11, nullptr, 0), 0);
  EXPECT_EQ(io::write_record(11, "text"), io::kError) << "formatted write on an unformatted unit";
  io::close(11);
  EXPECT_EQ(hex(slurp(p)),
            "1b000000"
            "0201000000000000"
            "000000000000f03f"
            "414200"
            "ffffffffffffffff"
            "1b000000"
            "00000000"
            "00000000");

  s.status = io::Status::Old;
  ASSERT_EQ(io::open(11, s), 0);
  io::RecordReader rr;
  // One read loads a whole record; the takes below then have to follow the order in which the
  // fields were built.
  ASSERT_EQ(rr.read(11), 0);
  int64_t i = 0, j = 0;
  double d = 0;
  char t[3];
  EXPECT_TRUE(rr.i64(i));
  EXPECT_TRUE(rr.f64(d));
  // The field covers the two letters and the zero byte. It is copied as stored, so the third
  // character is NUL and not a blank.
  EXPECT_TRUE(rr.text(Text(t, 3)));
  EXPECT_TRUE(rr.i64(j));
  EXPECT_EQ(i, 258);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(std::string(t, 3), std::string("AB\0", 3));
  EXPECT_EQ(j, -1);
  EXPECT_EQ(rr.remaining(), 0);
  EXPECT_FALSE(rr.i64(i)) << "nothing left";
  EXPECT_EQ(i, 258) << "a failed take stores nothing";
  // The next read replaces the record held by the reader. The empty record gives status 0 with
  // size 0, which keeps it distinct from the end of the file.
  ASSERT_EQ(rr.read(11), 0);
  EXPECT_EQ(rr.size(), 0);
  EXPECT_EQ(rr.read(11), io::kEof);

  // A short buffer takes the head of the record and the next read is whole.
  ASSERT_EQ(io::rewind(11), 0);
  unsigned char head[4];
  int64_t got = 0;
  // The buffer takes 4 of the 27 bytes. got reports the full record length, so it must not be used
  // as the number of bytes stored.
  ASSERT_EQ(io::read_unformatted(11, head, 4, &got), 0);
  EXPECT_EQ(got, 27);
  EXPECT_EQ(head[0], 2);
  EXPECT_EQ(head[1], 1);
  // The 23 bytes that did not fit were skipped, so this read starts at the empty record.
  ASSERT_EQ(io::read_unformatted(11, head, 4, &got), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(io::read_unformatted(11, head, 4, &got), io::kEof);
}

TEST_F(Units, DamagedUnformattedRecordsAreErrors) {
  // The literals are split because a hex escape runs on over following hex digits: "\x00" joined
  // to "abcd" would be read as one escape. The explicit lengths keep the NUL bytes, for example 4
  // + 2 + 4 = 10 where the trailing count differs.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"count cut short", std::string("\x10\x00", 2)},
      {"payload cut short", std::string("\x10\x00\x00\x00" "abcd", 8)},
      {"trailing count differs", std::string("\x02\x00\x00\x00" "ab" "\x03\x00\x00\x00", 10)},
      {"trailing count missing", std::string("\x02\x00\x00\x00" "ab", 6)},
  };
  for (const auto& c : cases) {
    const std::string p = path("bad.bin");
    spit(p, c.bytes);
    io::OpenSpec s = spec_for(p, io::Status::Old);
    s.form = io::Form::Unformatted;
    ASSERT_EQ(io::open(11, s), 0);
    io::RecordReader rr;
    // Each damaged file must give kError and not kEof, so that a caller cannot mistake a cut file
    // for its regular end.
    EXPECT_EQ(rr.read(11), io::kError) << c.what;
    io::close(11);
  }
}

TEST(RecordReader, TakesFailWithoutStoringPastTheEnd) {
  const unsigned char bytes[12] = {1, 0, 0, 0, 0, 0, 0, 0, 'x', 'y', 'z', 'w'};
  io::RecordReader rr(bytes, 12);
  int64_t v[2] = {5, 5};
  // Two values need 16 bytes and 12 are there. The take stores neither, not even the first, and
  // does not move, so the single take below still begins at byte 0.
  EXPECT_FALSE(rr.i64s(v, 2));
  EXPECT_EQ(v[0], 5);
  EXPECT_TRUE(rr.i64s(v, 1));
  EXPECT_EQ(v[0], 1);
  // 4 bytes remain, so skipping 5 fails, and so does going backwards. Both leave the position
  // alone, which is why the text reads "xyzw".
  EXPECT_FALSE(rr.skip(5));
  EXPECT_FALSE(rr.skip(-1));
  char t[4] = {'.', '.', '.', '.'};
  EXPECT_TRUE(rr.text(Text(t, 4)));
  EXPECT_EQ(std::string(t, 4), "xyzw");
  EXPECT_EQ(rr.remaining(), 0);
}

// ---- direct access -------------------------------------------------------------

TEST_F(Units, DirectAccessRecords) {
  const std::string p = path("d.bin");
  io::OpenSpec s = spec_for(p);
  s.access = io::Access::Direct;
  s.form = io::Form::Unformatted;
  s.recl = 0;
  EXPECT_EQ(io::open(11, s), io::kError) << "a record length is required";
  // RECL counts 4-byte words, so 3 of them make 12 bytes.
  s.recl = 3;  // 12 bytes
  ASSERT_EQ(io::open(11, s), 0);
  EXPECT_EQ(io::access_of_unit(11), "DIRECT");
  EXPECT_EQ(io::form_of_unit(11), "UNFORMATTED");
  // Record 2 starts at byte 12. The 6 bytes are filled up with zeros to the record length, and
  // record 1, which is not written, reads as 12 zero bytes in the file.
  ASSERT_EQ(io::write_direct(11, 2, "abcdef", 6), 0);
  EXPECT_EQ(io::write_direct(11, 1, "0123456789abc", 13), io::kError) << "longer than RECL";
  // Record numbers start at 1, so record 0 is refused.
  EXPECT_EQ(io::write_direct(11, 0, "a", 1), io::kError);
  EXPECT_EQ(io::write_record(11, "x"), io::kError);
  char rec[12];
  ASSERT_EQ(io::read_direct(11, 2, rec, 12), 0);
  EXPECT_EQ(std::string(rec, 12), std::string("abcdef\0\0\0\0\0\0", 12));
  // The file has 24 bytes and record 3 would begin right there, so the read reports the end and
  // not an error.
  EXPECT_EQ(io::read_direct(11, 3, rec, 12), io::kEof) << "beyond the file";
  io::close(11);
  EXPECT_EQ(slurp(p), std::string(12, '\0') + std::string("abcdef\0\0\0\0\0\0", 12));
}

TEST_F(Units, DirectReadOfTheModelRecord) {
  // RECL=3072 words, record 1 read as 4608 bytes of a file that holds just those.
  const std::string p = path("plant.mvb");
  std::string data(4608, '\0');
  // Steps of 7 run through all 256 byte values before repeating, so NUL, CR and LF occur in the
  // data and must come through unchanged.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  spit(p, data);
  io::OpenSpec s = spec_for(p, io::Status::Old);
  s.access = io::Access::Direct;
  s.form = io::Form::Unformatted;
  s.recl = 3072;
  ASSERT_EQ(io::open(11, s), 0);
  std::vector<char> rec(4609);
  // RECL is 3072 * 4 = 12288 bytes, far more than the file holds. What counts is the length asked
  // for: 4608 bytes are there and the read succeeds, while 4609 gives kEof.
  ASSERT_EQ(io::read_direct(11, 1, rec.data(), 4608), 0);
  EXPECT_EQ(std::string(rec.data(), 4608), data);
  EXPECT_EQ(io::read_direct(11, 1, rec.data(), 4609), io::kEof) << "more than the file holds";
}

// ---- scratch files ---------------------------------------------------------------

TEST_F(Units, ScratchFileIsAnonymousAndGoneAfterClose) {
  const char* old = std::getenv("TMPDIR");
  // Copied because the string that getenv returns may be overwritten by the setenv that follows.
  const std::string saved = old != nullptr ? old : "";
  // Points temporary files at the test's directory, so that a scratch file with a visible name
  // would appear in listing().
  setenv("TMPDIR", dir_.c_str(), 1);
  ASSERT_EQ(io::open(11, spec_for("ignored name", io::Status::Scratch)), 0);
  // An unset variable and an empty one are different states, so the variable is unset again if it
  // was unset before.
  if (old != nullptr) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  io::write_record(11, "one");
  io::write_record(11, "two");
  ASSERT_EQ(io::rewind(11), 0);
  std::string line;
  ASSERT_EQ(io::read_line(11, line), 0);
  EXPECT_EQ(line, "one");
  // The name given to the open is ignored for a scratch file: the unit has no path, and no such
  // file may appear in the working directory.
  EXPECT_EQ(io::path_of_unit(11), "");
  EXPECT_TRUE(listing().empty());
  // Even a close that asks to keep the file leaves nothing behind.
  EXPECT_EQ(io::close(11, false), 0);
  EXPECT_TRUE(listing().empty());
  EXPECT_FALSE(fs::exists("ignored name"));
}

// ---- the process stop and the standard streams (in child processes) ----------------

TEST_F(Units, FatalStopFlushesAndClosesEveryUnitFirst) {
  // Statuses 1 to 255 pass through and the rest become 1. Without that, 0 would look like success,
  // and so would 256, because the system keeps only the low 8 bits of an exit status.
  struct Case {
    int status, code;
  } cases[] = {{3, 3}, {255, 255}, {0, 1}, {256, 1}, {-2, 1}};
  for (const auto& c : cases) {
    const std::string p = path("stop.txt");
    fs::remove(p);
    // The statement runs in a child process, so unit 11 of this process stays unconnected. The
    // evidence is the exit code, the child's stderr matched against the last argument, and the
    // file it leaves.
    EXPECT_EXIT(
        {
          io::open(11, spec_for(p));
          io::write_record(11, "buffered line");
          io::write_partial(11, "open record");
          io::write_record(io::kLastResortUnit, "last resort line");
          io::fatal_stop(c.status);
        },
        ::testing::ExitedWithCode(c.code), "last resort line")
        << c.status;
    // The buffered line was written out, and the open record got the line end it lacked.
    EXPECT_EQ(slurp(p), "buffered line\nopen record\n") << c.status;
  }
}

// The end of the process closes every unit as a fatal stop does: the open
// record of a file gets its line end, which the C library's own flush at
// exit would not give.  An exit handler of the program that runs before
// that still finds its units connected.
TEST_F(Units, TheEndOfTheProcessClosesEveryUnit) {
  const std::string p = path("exit.txt");
  static std::string late;  // the handler's file, kept where the handler can see it
  late = path("late.txt");
  EXPECT_EXIT(
      {
        io::open(11, spec_for(p));
        io::write_record(11, "buffered line");
        io::write_partial(11, "open record");
        io::open(12, spec_for(late));
        std::atexit([] {
          // Exit handlers run in reverse order of registration, so this one, registered after the
          // opens, goes ahead of any registered earlier. Unit 12 must still accept the record and
          // be closed after it.
          io::write_record(12, "from an exit handler");
          io::write_record(io::kLastResortUnit, "last resort from the handler");
        });
        std::exit(4);
      },
      ::testing::ExitedWithCode(4), "last resort from the handler");
  EXPECT_EQ(slurp(p), "buffered line\nopen record\n");
  // The handler's record must have been flushed as well, so the closing of the units comes after
  // the handler.
  EXPECT_EQ(slurp(late), "from an exit handler\n");
}

TEST_F(Units, ConsoleSharesStdout) {
  const std::string out = path("stdout.txt");
  // stdout is redirected in the child only, and exit code 9 marks a failed redirection. Unit
  // writes and C library writes alternate, and they must land in the order of the calls: the
  // partial "c" and the printed "d" share a line. Trailing blanks are kept.
  EXPECT_EXIT(
      {
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::_Exit(9);
        io::write_record(io::kConsoleUnit, "a");
        std::fputs("b\n", stdout);
        io::write_partial(io::kConsoleUnit, "c");
        std::printf("d\n");
        io::write_record(io::kConsoleUnit, "e  ");
        io::fatal_stop(2);
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(slurp(out), "a\nb\ncd\ne  \n");
}

TEST_F(Units, APromptIsVisibleBeforeTheInputIsRead) {
  const std::string out = path("stdout.txt"), in = path("stdin.txt");
  // The reply has a CRLF ending and 6 characters, so the field of 8 must hold "answer" and two
  // blanks.
  spit(in, "answer\r\n");
  // The child does the checks itself, because just before its end is the moment to see whether the
  // prompt was already out. It leaves with 7 when the prompt, the reply and the end of input are
  // all right, with 8 otherwise, and with 9 when a redirection failed. _Exit does not flush, so a
  // late prompt cannot slip into the file.
  EXPECT_EXIT(
      {
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::_Exit(9);
        if (std::freopen(in.c_str(), "r", stdin) == nullptr) std::_Exit(9);
        io::write_partial(io::kConsoleUnit, "Prompt: ");
        char reply[8];
        const int st = io::read_record(io::kInputUnit, Text(reply, 8));
        const bool shown = slurp(out) == "Prompt: ";
        const bool read = st == 0 && std::string(reply, 8) == "answer  ";
        const bool eof = io::read_record(io::kInputUnit, Text(reply, 8)) == io::kEof;
        std::_Exit(shown && read && eof ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
