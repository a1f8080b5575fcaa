// Fixture of the name, symbol and file-layer tests: a temporary directory,
// the console (STD) and solver-report (OUT) channels connected to files in
// it, and the blocks these routines read saved and put back.
#ifndef QOR_TESTS_RUNTIME_FILES_FIXTURE_H
#define QOR_TESTS_RUNTIME_FILES_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "platform/units.h"
#include "qor/blocks.h"
#include "qor/files.h"
#include "qor/settings.h"

namespace qor_test {

inline int64_t len(const std::string& s) { return static_cast<int64_t>(s.size()); }

// A text of exactly n characters: s blank-padded or cut.
inline std::string fixed(const std::string& s, size_t n) {
  std::string t = s.substr(0, n);
  t.resize(n, ' ');
  return t;
}

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

template <size_t N>
void put(char (&member)[N], const std::string& s) {
  std::memcpy(member, fixed(s, N).data(), N);
}

class FilesTest : public ::testing::Test {
 protected:
  static constexpr int64_t kStd = 61;  // console channel
  static constexpr int64_t kOut = 62;  // solver-report channel
  static constexpr int64_t kUnit = 63; // first unit for the files under test

  void SetUp() override {
    saved_ = std::make_unique<Saved>(Saved{QORSYM, QORCUR, QORNAM, QORKWL, QORMDF, QORPLT,
                                           QORUNT, QORCMP, QOREXE});
    QOR_SETDEF();
    QOREXE.LEXEC = 0;
    QORSYM.NSYM = 0;
    std::string templ = (std::filesystem::temp_directory_path() / "qorfilesXXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    QORUNT.STD = kStd;
    QORUNT.OUT = kOut;
    ASSERT_EQ(qor::io::open(kStd, {.name = path("std.txt")}), 0);
    ASSERT_EQ(qor::io::open(kOut, {.name = path("out.txt")}), 0);
  }

  void TearDown() override {
    for (int64_t u = kStd; u <= kUnit + 1; ++u) qor::io::close(u);  // every unit the tests open
    QORSYM = saved_->sym, QORCUR = saved_->cur, QORNAM = saved_->nam, QORKWL = saved_->kwl;
    QORMDF = saved_->mdf, QORPLT = saved_->plt, QORUNT = saved_->unt, QORCMP = saved_->cmp;
    QOREXE = saved_->exe;
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // Empty the channel files.
  void reset_channels() {
    for (int64_t u : {kStd, kOut}) {
      qor::io::close(u);
      const std::string p = path(u == kStd ? "std.txt" : "out.txt");
      ASSERT_EQ(qor::io::open(u, {.name = p, .status = qor::io::Status::Replace}), 0);
    }
  }

  // A path in the temporary directory.
  std::string path(const std::string& rel) const { return dir_ + "/" + rel; }
  const std::string& dir() const { return dir_; }

  // The records written so far on a channel file, trailing blanks dropped.
  std::vector<std::string> records(int64_t unit, const std::string& file) {
    qor::io::flush(unit);
    return lines_of(path(file));
  }
  std::vector<std::string> console() { return records(kStd, "std.txt"); }
  std::vector<std::string> report() { return records(kOut, "out.txt"); }

  static std::vector<std::string> lines_of(const std::string& p) {
    std::ifstream in(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(rtrim(l));
    return v;
  }
  static std::string contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void write_file(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static bool exists(const std::string& p) { return std::filesystem::exists(p); }

  // A user symbol, appended to the table as the settings reader stores it.
  static void define(const std::string& name, const std::string& value) {
    const int64_t n = QORSYM.NSYM;
    const int64_t start = n == 0 ? 0 : QORSYM.ISYMND[n - 1];
    put(QORSYM.SYMNAM[n], name);
    std::memcpy(QORSYM.SYMVAL + start, value.data(), value.size());
    QORSYM.ISYMND[n] = start + len(value);
    QORSYM.NSYM = n + 1;
  }

  // Expected box lines with their trailing blanks dropped, as records() gives them.
  static std::vector<std::string> lines(std::vector<std::string> v) {
    for (std::string& s : v) s = rtrim(s);
    return v;
  }

 private:
  struct Saved {
    QORSYM_block sym;
    QORCUR_block cur;
    QORNAM_block nam;
    QORKWL_block kwl;
    QORMDF_block mdf;
    QORPLT_block plt;
    QORUNT_block unt;
    QORCMP_block cmp;
    QOREXE_block exe;
  };
  std::unique_ptr<Saved> saved_;
  std::string dir_;
};

}  // namespace qor_test

#endif
