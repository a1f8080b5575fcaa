// QOR_INQMDL and QOR_EXIST on model files made in a fresh directory: the text
// form's pair of files, the binary form's first record, the extension rules,
// the scratch unit and the short binary file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "ppd_fixture.h"
#include "qor/ppd.h"
#include "qor/symbols.h"

namespace {

using Records = std::vector<std::string>;

class InqMdl : public qor_test::SettingsTest {
 protected:
  struct Answer {
    bool exists;
    int64_t istat;
  };
  Answer inquire(const std::string& ext) {
    const std::string d = dir();
    int64_t exists = 7, istat = 7;
    QOR_INQMDL(d.data(), "prob", ext.data(), &exists, &istat, qor_test::tlen(d), 4,
               qor_test::tlen(ext));
    return {qor::is_true(exists), istat};
  }
  void touch(const std::string& leaf) { write_file(leaf, "x\n"); }
  // A binary model file: n bytes of record 1 with `second` as its second integer.
  void mvb(int64_t second, size_t n = 4608) {
    std::string bytes(n, '\0');
    int64_t words[2] = {11, second};
    std::memcpy(bytes.data(), words, std::min(n, sizeof words));
    write_file("prob.MVB", bytes);
  }
  static int64_t take_unit() {
    int64_t u = 0;
    QORLUN("G", &u, 1);
    return u;
  }
  static void give_unit(int64_t u) { QORLUN("F", &u, 1); }
};

TEST_F(InqMdl, TextForm) {
  struct Case {
    std::vector<std::string> files;
    const char* ext;
    bool exists;
  } cases[] = {
      {{"prob.MVD", "prob.MPD"}, "MVD", true},
      {{"prob.MVD"}, "MVD", false},
      {{"prob.MPD"}, "MVD", false},
      {{"prob.MPD"}, "MPD", true},
      {{"prob.MVD"}, "MPD", false},
      {{"prob.mvd"}, "mvd", true},  // as written, and without the MPD test
      {{}, "MVD", false},
  };
  QOROPX.MVFT = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " with " + std::to_string(c.files.size()) + " files");
    for (const auto& e : std::filesystem::directory_iterator(path(""))) std::filesystem::remove(e);
    for (const auto& f : c.files) touch(f);
    const Answer a = inquire(c.ext);
    EXPECT_EQ(a.exists, c.exists);
    EXPECT_EQ(a.istat, 0);
  }
}

TEST_F(InqMdl, BinaryForm) {
  struct Case {
    const char* what;
    int64_t second;
    size_t bytes;  // 0: no file
    const char* ext;
    Answer want;
  } cases[] = {
      {"record says data", 0, 4608, "MVD", {true, 0}},
      {"record says none", 1, 4608, "MVD", {false, 0}},
      {"MPD only asks for the file", 1, 4608, "MPD", {true, 0}},
      {"lower case only asks for the file", 1, 4608, "mvd", {true, 0}},
      {"no file", 0, 0, "MVD", {false, 0}},
      {"shorter than the record, second integer there", 0, 16, "MVD", {true, 0}},
      {"too short for the second integer", 0, 12, "MVD", {false, 1}},
      {"empty file", 0, 1, "MVD", {false, 1}},
  };
  QOROPX.MVFT = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path("prob.MVB"));
    if (c.bytes > 0) mvb(c.second, c.bytes);
    const Answer a = inquire(c.ext);
    EXPECT_EQ(a.exists, c.want.exists);
    EXPECT_EQ(a.istat, c.want.istat);
  }
  // The record's text part arrives too.
  std::string rec(4608, '\0');
  std::memcpy(rec.data() + 3072, "TEXT PART", 9);
  write_file("prob.MVB", rec);
  inquire("MVD");
  EXPECT_EQ(std::string(QORMVT.MVT, 9), "TEXT PART");
}

TEST_F(InqMdl, BadExtensionTouchesNoFileAndGivesTheUnitBack) {
  const int64_t before = take_unit();
  give_unit(before);
  touch("prob.PPD");
  for (const char* ext : {"PPD", "XY", "", " MVD"}) {
    SCOPED_TRACE(ext);
    const Answer a = inquire(ext);
    EXPECT_FALSE(a.exists);
    EXPECT_EQ(a.istat, -1);
  }
  const int64_t after = take_unit();
  give_unit(after);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(new_records(kStd).empty());
}

TEST_F(InqMdl, NoScratchUnitLeft) {
  std::vector<int64_t> taken;
  for (int64_t u = take_unit(); u != 0; u = take_unit()) taken.push_back(u);
  touch("prob.MVD");
  touch("prob.MPD");
  QOROPX.MVFT = 0;
  const Answer a = inquire("MVD");
  for (int64_t u : taken) give_unit(u);
  EXPECT_FALSE(a.exists);
  EXPECT_EQ(a.istat, 1);
}

TEST_F(InqMdl, ExtensionCheck) {
  const std::string err2 = pad("     TESTED FOR IN QOR_EXIST.          >>");
  struct Case {
    const char* ext;
    Records std_lines;
  } cases[] = {
      {"ppd ", {}},
      {"  Mvd", {}},
      {"PBD", {}},
      {"MPDX", {}},
      {"XYZ", {pad("  << ERROR: ILLEGAL EXTENSION XYZ"), err2}},
      {" abc ", {pad("  << ERROR: ILLEGAL EXTENSION ABC"), err2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ext);
    EXPECT_EQ(QOR_EXIST("x", c.ext, 1, static_cast<int64_t>(std::strlen(c.ext))),
              QOR_FALSE);
    EXPECT_EQ(new_records(kStd), c.std_lines);
  }
}

}  // namespace
