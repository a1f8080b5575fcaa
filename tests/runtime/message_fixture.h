// Test fixture for message output: the unit words and switches set in their
// blocks (the defaults may not be set in a test program), every channel on a
// unit of its own opened on a file of a fresh directory, the host history
// captured, and everything restored afterwards.
#ifndef QOR_TESTS_RUNTIME_MESSAGE_FIXTURE_H
#define QOR_TESTS_RUNTIME_MESSAGE_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_blocks.h"
#include "platform/ftext.h"
#include "platform/host_services.h"
#include "platform/units.h"
#include "qor/blocks.h"
#include "qor/hostutil.h"
#include "qor/messages.h"
#include "runtime/runtime_state.h"

namespace qor_test {

class MessageChannels : public ::testing::Test {
 protected:
  // Channel units of the tests; under the executive ERR and RPT are the
  // host's units (words 13 and 14 of its unit table).
  static constexpr int64_t kStd = 61, kOut = 62, kAct = 63, kRpt = 64;
  static constexpr int64_t kHostErr = 65, kHostRpt = 66;
  static constexpr int64_t kUnits[] = {kStd, kOut, kAct, kRpt, kHostErr, kHostRpt};

  void SetUp() override {
    saved_ = Saved{QORUNT, QORIOU, QORCMP, QORMSW, QORSCREEN, QOREXE, QORPM3, QANT_FLES, QORLIN};
    QORUNT.STD = kStd;
    QORUNT.OUT = kOut;
    QORUNT.ACT = kAct;
    QORIOU.RPT = kRpt;
    QANT_FLES.IUERR = kHostErr;
    QANT_FLES.IURPT = kHostRpt;
    QORCMP.ICMP = 12;
    QORMSW.ZVE = 0;
    QORSCREEN.SCR = 1;
    QOREXE.LEXEC = 0;
    QORPM3.IPRINT = -1;
    free_buffer();

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = std::string("qor_msg_") + info->test_suite_name() + "_" + info->name() +
                       "_" + std::to_string(::getpid());
    for (char& c : leaf)
      if (c == '/') c = '_';
    dir_ = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (int64_t u : kUnits) {
      qor::io::OpenSpec spec;
      const std::string name = file_of(u);
      spec.name = name;
      ASSERT_EQ(qor::io::open(u, spec), 0) << "unit " << u;
    }
    history_.clear();
    qor::host::set_history_capture(&history_);
    qor::runtime::reset_state();
  }

  void TearDown() override {
    qor::host::set_history_capture(nullptr);
    for (int64_t u : kUnits) qor::io::close(u);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    QORUNT = saved_.unt;
    QORIOU = saved_.iou;
    QORCMP = saved_.cmp;
    QORMSW = saved_.msw;
    QORSCREEN = saved_.screen;
    QOREXE = saved_.exe;
    QORPM3 = saved_.pm3;
    QANT_FLES = saved_.fles;
    QORLIN = saved_.lin;
    qor::runtime::reset_state();
  }

  // ---- the buffer
  static qor::Text line(int64_t i) { return qor::Text(QORLIN.LINE[i - 1], qor::kMsgWidth); }
  static void put(int64_t i, std::string_view s) { line(i) = s; }
  static void free_buffer() {
    for (auto& l : QORLIN.LINE) {
      std::fill(std::begin(l), std::end(l), ' ');
      l[0] = qor::kFreeMark;
    }
  }
  static bool buffer_is_free() {
    for (const auto& l : QORLIN.LINE) {
      if (l[0] != qor::kFreeMark) return false;
      for (int64_t k = 1; k < qor::kMsgWidth; ++k)
        if (l[k] != ' ') return false;
    }
    return true;
  }

  // ---- the routines, on the shared buffer
  static void write(std::string_view channels) {
    const int64_t n = qor::kMsgLines;
    QOR_WRITE(channels.data(), QORLIN.LINE[0], &n, static_cast<int64_t>(channels.size()),
              qor::kMsgWidth);
  }
  static void writesz(std::string_view channels, int64_t width) {
    const int64_t n = qor::kMsgLines;
    QOR_WRITESZ(channels.data(), QORLIN.LINE[0], &n, &width,
                static_cast<int64_t>(channels.size()), qor::kMsgWidth);
  }

  // ---- what arrived
  std::string file_of(int64_t unit) const { return (dir_ / ("u" + std::to_string(unit))).string(); }
  // The records written so far on a unit.
  std::vector<std::string> records(int64_t unit) const {
    qor::io::flush(unit);
    std::ifstream in(file_of(unit), std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t k = all.find('\n'); k != std::string::npos; k = all.find('\n', from)) {
      out.push_back(all.substr(from, k - from));
      from = k + 1;
    }
    if (from < all.size()) out.push_back(all.substr(from) + "<no line end>");
    return out;
  }
  // `s` cut or blank-padded to n characters.
  static std::string pad(std::string_view s, size_t n = 80) {
    std::string r(s.substr(0, std::min(n, s.size())));
    r.resize(n, ' ');
    return r;
  }

  std::string history_;

 private:
  struct Saved {
    QORUNT_block unt;
    QORIOU_block iou;
    QORCMP_block cmp;
    QORMSW_block msw;
    QORSCREEN_block screen;
    QOREXE_block exe;
    QORPM3_block pm3;
    QANT_FLES_block fles;
    QORLIN_block lin;
  };
  Saved saved_{};
  std::filesystem::path dir_;
};

}  // namespace qor_test

#endif
