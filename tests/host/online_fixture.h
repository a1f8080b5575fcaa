// Fixture of the on-line message and user communications file tests: the
// settings fixture (defaults set, the console and the solver report on files,
// every settings block put back), with the current directory moved to a
// fresh directory of the test's own and the default input unit reading a
// file the test writes.
#ifndef QOR_TESTS_HOST_ONLINE_FIXTURE_H
#define QOR_TESTS_HOST_ONLINE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/units.h"
#include "settings/ppd_fixture.h"

namespace qor_test {

class OnlineTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    original_cwd_ = std::filesystem::current_path();
    std::filesystem::create_directory(cwd());
    std::filesystem::current_path(cwd());
  }
  void TearDown() override {
    for (int64_t u : {QORUNT.MCD, qor::io::kInputUnit}) qor::io::close(u);
    std::filesystem::current_path(original_cwd_);
    SettingsTest::TearDown();
  }

  // The directory the routines run in, and a file in it.
  std::filesystem::path cwd() const { return path("cwd"); }
  std::filesystem::path in_cwd(const std::string& leaf) const { return cwd() / leaf; }

  // The default input unit reads `text` from here on.
  void give_input(const std::string& text) {
    write_file("console.in", text);
    qor::io::OpenSpec spec;
    const std::string name = path("console.in").string();
    spec.name = name;
    spec.status = qor::io::Status::Old;
    spec.readonly = true;
    ASSERT_EQ(qor::io::open(qor::io::kInputUnit, spec), 0);
  }
  // The next line the default input unit gives, or "<end>".
  static std::string next_input_line() {
    std::string line;
    return qor::io::read_line(qor::io::kInputUnit, line) == 0 ? line : "<end>";
  }

  // The records written on a unit since the last call, trailing blanks
  // dropped.
  std::vector<std::string> lines(int64_t unit) {
    std::vector<std::string> r = new_records(unit);
    for (std::string& s : r)
      while (!s.empty() && s.back() == ' ') s.pop_back();
    return r;
  }

 private:
  std::filesystem::path original_cwd_;
};

}  // namespace qor_test

#endif
