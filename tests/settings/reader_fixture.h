// Fixture of the keyword-file reader tests: the settings fixture (defaults,
// channels on files, blocks put back) with a fresh per-case store, an empty
// symbol table, the settings layer's state as at the start of the process,
// and helpers to write a keyword file and read it.
#ifndef QOR_TESTS_SETTINGS_READER_FIXTURE_H
#define QOR_TESTS_SETTINGS_READER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "qor/settings_files.h"
#include "settings/settings_keywords.h"
#include "settings/settings_reader.h"
#include "settings/settings_state.h"
#include "settings/ppd_fixture.h"

namespace qor_test {

// QOR_KEYWORD on one unit, its outputs kept between calls: next() takes the
// next line with `nwmax` key words of `width` characters each.
struct KeywordLines {
  KeywordLines(int64_t unit, int64_t words, int64_t word_len)
      : lun(unit), nwmax(words), width(word_len),
        keyw(static_cast<size_t>(words * word_len), ' ') {}
  void next() {
    QOR_KEYWORD(&lun, &nwmax, keyw.data(), &leof, buf, &ivs, &ive, &iqs, &iqe, &ifs, &ife,
                &ilend, &nline, &nerr, width, 80);
  }
  std::string keywords() const { return std::string(keyw.data(), keyw.size()); }

  int64_t lun, nwmax, width;
  std::vector<char> keyw;
  char buf[80];
  int64_t leof = 7, ivs = 0, ive = 0, iqs = 0, iqe = 0, ifs = 0, ife = 0, ilend = 0;
  int64_t nline = 0, nerr = 0;
};

class ReaderTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // File names are at most 80 characters: the test's directory must leave
    // room for the file.
    ASSERT_LE(dir().size() + 12, 80u) << "test name too long for its directory: " << dir();
    saved_pbs_ = OPTPBS;
    OPTCAS = OPTCAS_block{};
    std::memset(&QORSYM, 0, sizeof QORSYM);
    std::memset(QORSYM.SYMNAM, ' ', sizeof QORSYM.SYMNAM);
    std::memset(QORSYM.SYMVAL, ' ', sizeof QORSYM.SYMVAL);
    std::memset(QORMDA.MODACT, 0, sizeof QORMDA.MODACT);
    QOREXE.LEXEC = 0;
    qor::settings::reset_settings_state();
  }
  void TearDown() override {
    OPTPBS = saved_pbs_;
    qor::settings::reset_settings_state();
    SettingsTest::TearDown();
  }

  // Write `text` as the file NAME.EXT of the test directory.
  void put_file(const std::string& text, const std::string& leaf = "qor.ini") {
    write_file(leaf, text);
  }
  // Read the file as QOR_INIFIL does in `mode`; the number of bad lines.
  int64_t read(int64_t mode = 2, const std::string& name = "qor") {
    ierr_ = 0;
    return qor::settings::read_keyword_file(dir(), name, mode, ierr_);
  }
  // Write and read a settings file.
  int64_t read_ini(const std::string& text) {
    put_file(text);
    return read(2);
  }
  // The console records since the last call, trailing blanks dropped.
  std::vector<std::string> console() {
    std::vector<std::string> r = new_records(kStd);
    for (std::string& s : r)
      while (!s.empty() && s.back() == ' ') s.pop_back();
    return r;
  }
  // Whether some console line (trailing blanks dropped) equals `line`.
  static bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  // A message line as the console shows it: after 15 blanks, cut to the 80
  // columns of a record, trailing blanks dropped.
  static std::string in15(const std::string& s) {
    return rtrim((std::string(15, ' ') + s).substr(0, 80));
  }

  // The records of a read-error box as the reader writes it, trailing blanks
  // dropped: the file, the kind line with the line number, the field, then
  // the paragraphs of its own lines.
  std::vector<std::string> error_box(const std::string& kind, int64_t line,
                                     const std::string& field,
                                     const std::vector<std::vector<std::string>>& own) const {
    std::string n = std::to_string(line);
    n = std::string(6 - n.size(), ' ') + n;
    std::vector<std::string> r{"",
                               in15("+---------------------- ERROR ----------------------+"),
                               "",
                               in15("  Error reading file \"" + dir() + "qor.ini\"."),
                               "",
                               in15(kind + n),
                               "",
                               in15("  in field \"" + field + "\""),
                               ""};
    for (size_t p = 0; p < own.size(); ++p) {
      if (p > 0) r.push_back("");
      for (const std::string& l : own[p]) r.push_back(in15(l));
    }
    r.push_back("");
    r.push_back(in15("+---------------------------------------------------+"));
    return r;
  }
  static std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // A unit table of the given names (positions 1..n, unit numbers 100+i).
  static void units(const std::vector<std::string>& names) {
    QORMDL.NMOD = static_cast<int64_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      std::memset(QORMDL.UNAME[i], ' ', 32);
      std::memcpy(QORMDL.UNAME[i], names[i].data(), names[i].size());
      QORMDL.MODIDX[i] = 100 + static_cast<int64_t>(i);
    }
    QORMDL.NPLANT = 0;
  }

  // A symbol's value, or "<none>".
  static std::string symbol_value(const std::string& name) {
    for (int64_t k = 0; k < QORSYM.NSYM; ++k) {
      std::string n(QORSYM.SYMNAM[k], 40);
      if (rtrim(n) != name) continue;
      const int64_t from = k > 0 ? QORSYM.ISYMND[k - 1] : 0;
      return std::string(QORSYM.SYMVAL + from, static_cast<size_t>(QORSYM.ISYMND[k] - from));
    }
    return "<none>";
  }
  static std::string symbol_name(int64_t k) { return rtrim(std::string(QORSYM.SYMNAM[k - 1], 40)); }

  int64_t ierr_ = 0;

 private:
  OPTPBS_block saved_pbs_{};
};

}  // namespace qor_test

#endif
