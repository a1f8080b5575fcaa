// Fixture of the on-line message and user communications file tests: the
// words the routines read set as a solve outside the executive has them,
// the console (STD) and the solver report (OUT) on files, the default input
// unit on a file the test writes, the current directory moved to a fresh
// directory of the test's own, and every block put back afterwards.
#ifndef QOR_TESTS_HOST_ONLINE_FIXTURE_H
#define QOR_TESTS_HOST_ONLINE_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/blk_messages.h"
#include "common/blk_options.h"
#include "common/blk_units.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "qor/blocks.h"

namespace qor_test {

class OnlineTest : public ::testing::Test {
 protected:
  static constexpr int64_t kStd = 61, kOut = 62, kAct = 63, kMcd = 72;

  void SetUp() override {
    saved_ = Saved{QORUNT, QORCMP, QORSWT, QORMSW, QORSCREEN, QOREXE, QORPM3,
                   QORLIN, OPTQPC, OPTCNV, OPTCRP};
    QORUNT.STD = kStd;
    QORUNT.OUT = kOut;
    QORUNT.ACT = kAct;
    QORUNT.MCD = kMcd;
    QORCMP.ICMP = 12;
    QORCMP.MXCM = 13;
    QORSWT.NOCL = 0;
    QORMSW.ZVE = 0;
    QORSCREEN.SCR = 1;
    QOREXE.LEXEC = 0;
    QORPM3.IPRINT = -1;
    for (auto& l : QORLIN.LINE) {  // every line free, as after the first message
      std::fill(std::begin(l), std::end(l), ' ');
      l[0] = qor::kFreeMark;
    }

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = std::string("qor_online_") + info->test_suite_name() + "_" + info->name() +
                       "_" + std::to_string(::getpid());
    std::replace(leaf.begin(), leaf.end(), '/', '_');
    root_ = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "cwd");
    original_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(cwd());
    for (int64_t u : {kStd, kOut}) {
      qor::io::OpenSpec spec;
      const std::string name = unit_file(u);
      spec.name = name;
      ASSERT_EQ(qor::io::open(u, spec), 0) << "unit " << u;
    }
  }

  void TearDown() override {
    for (int64_t u : {kStd, kOut, kMcd, qor::io::kInputUnit}) qor::io::close(u);
    std::filesystem::current_path(original_cwd_);
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
    QORUNT = saved_.unt;
    QORCMP = saved_.cmp;
    QORSWT = saved_.swt;
    QORMSW = saved_.msw;
    QORSCREEN = saved_.screen;
    QOREXE = saved_.exe;
    QORPM3 = saved_.pm3;
    QORLIN = saved_.lin;
    OPTQPC = saved_.qpc;
    OPTCNV = saved_.cnv;
    OPTCRP = saved_.crp;
  }

  // The directory the routines run in, and a file in it.
  std::filesystem::path cwd() const { return root_ / "cwd"; }
  std::filesystem::path in_cwd(const std::string& leaf) const { return cwd() / leaf; }
  // A file of the test's own outside the current directory.
  std::filesystem::path outside(const std::string& leaf) const { return root_ / leaf; }

  static void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // The default input unit reads `text` from here on.
  void give_input(const std::string& text) {
    const std::string name = outside("console.in").string();
    write_file(name, text);
    qor::io::OpenSpec spec;
    spec.name = name;
    spec.status = qor::io::Status::Old;
    spec.readonly = true;
    ASSERT_EQ(qor::io::open(qor::io::kInputUnit, spec), 0);
  }
  // The next line the default input unit would give, or "<end>".
  static std::string next_input_line() {
    std::string line;
    return qor::io::read_line(qor::io::kInputUnit, line) == 0 ? line : "<end>";
  }

  // The records written on a channel's unit so far, trailing blanks dropped.
  std::vector<std::string> records(int64_t unit) const {
    qor::io::flush(unit);
    std::ifstream in(unit_file(unit), std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t k = all.find('\n'); k != std::string::npos; k = all.find('\n', from)) {
      std::string r = all.substr(from, k - from);
      while (!r.empty() && r.back() == ' ') r.pop_back();
      out.push_back(r);
      from = k + 1;
    }
    if (from < all.size()) out.push_back(all.substr(from) + "<no line end>");
    return out;
  }
  // Forget what was written on a channel's unit so far.
  void clear_records(int64_t unit) {
    qor::io::OpenSpec spec;
    const std::string name = unit_file(unit);
    spec.name = name;
    spec.status = qor::io::Status::Replace;
    ASSERT_EQ(qor::io::open(unit, spec), 0);
  }

 private:
  std::string unit_file(int64_t unit) const {
    return (root_ / ("unit" + std::to_string(unit))).string();
  }

  struct Saved {
    QORUNT_block unt;
    QORCMP_block cmp;
    QORSWT_block swt;
    QORMSW_block msw;
    QORSCREEN_block screen;
    QOREXE_block exe;
    QORPM3_block pm3;
    QORLIN_block lin;
    OPTQPC_block qpc;
    OPTCNV_block cnv;
    OPTCRP_block crp;
  };
  Saved saved_{};
  std::filesystem::path root_;
  std::filesystem::path original_cwd_;
};

}  // namespace qor_test

#endif
