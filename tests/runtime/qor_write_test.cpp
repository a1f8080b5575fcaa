// QOR_WRITE and QOR_WRITESZ: the column-1 rules of the unit path and of the
// host history, the channel list, the unknown-channel warning, the print
// frequency, the used-line count and the width of QOR_WRITESZ, checked on
// the exact bytes that reach real units and the captured history.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "message_fixture.h"

namespace {

using qor_test::MessageChannels;
using Records = std::vector<std::string>;

// A line of 132 characters: c1 in column 1, then a pattern in which every
// cut point shows.
std::string long_line(char c1) {
  static const std::string kAlphabet =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string s(1, c1);
  // Column k holds character k modulo 62 of the alphabet, so neighbouring columns differ. Column
  // 80 holds 'i' and column 81 holds 'j', and a cut that is one column off changes the last
  // character.
  for (size_t k = 2; k <= 132; ++k) s.push_back(kAlphabet[k % kAlphabet.size()]);
  return s;
}

// The trailing blank belongs to the record. The tests expect this record and the channel name
// after it at their own lengths, not padded to 80 columns as message lines are.
const std::string kUnitError = "Error in Logical Unit ";

// Line feeds come before the pieces, not after them, so the closing border has no terminator and
// the message line that follows is joined directly to it.
const std::string kHistoryWarning =
    "\n+------------------------------------+"
    "\n WARNING: Error in unit specification"
    "\n          Default output is standard"
    "\n+------------------------------------+";

// ---------------------------------------------------------------- unit path

TEST_F(MessageChannels, UnitPathColumnOneRules) {
  const std::string lng = long_line(' ');
  const std::string lngp = long_line('+');
  struct Case {
    const char* what;
    int64_t scr, icmp;
    const char* channel;
    int64_t unit;
    std::string line;
    // An empty list means that the call must write no record at all.
    Records expect;
  };
  // On a report the plus becomes a blank whatever SCR is. On the console SCR decides first: with 0
  // the line survives only if column 2 is blank, and with 1 the plus stays for ICMP 12 but turns
  // into a blank for 9 and 13. The 81-column row is the one record longer than 80, because a blank
  // is put in front of the full line.
  const Case cases[] = {
      {"normal line", 1, 12, "OUT", kOut, " report line", {pad(" report line")}},
      {"'+' on a report loses its plus", 1, 12, "OUT", kOut, "+progress", {pad(" progress")}},
      {"'+' on ACT loses its plus", 1, 12, "ACT", kAct, "+progress", {pad(" progress")}},
      {"'+' on a report with SCR 0", 0, 12, "OUT", kOut, "+x", {pad(" x")}},
      {"'*' keeps its star", 1, 12, "OUT", kOut, "*star", {pad("*star")}},
      {"'*' on a report, ICMP 1: 80 columns", 1, 1, "OUT", kOut, "*wide", {pad("*wide")}},
      {"'*' on the console, ICMP 1: 81 columns", 1, 1, "STD", kStd, "*wide", {" " + pad("*wide")}},
      {"'*' on the console, SCR 0", 0, 12, "STD", kStd, "*s", {pad("*s")}},
      {"console SCR 0, '+' and column 2 blank", 0, 12, "STD", kStd, "+ note", {pad("  note")}},
      {"console SCR 0, '+' and column 2 not blank", 0, 12, "STD", kStd, "+drop", {}},
      {"console SCR 1, ICMP 12 keeps the plus", 1, 12, "STD", kStd, "+step", {pad("+step")}},
      {"console ICMP 9 loses the plus", 1, 9, "STD", kStd, "+step", {pad(" step")}},
      {"console ICMP 13 loses the plus", 1, 13, "STD", kStd, "+step", {pad(" step")}},
      {"any other column 1 stands", 1, 12, "OUT", kOut, "Xyz", {pad("Xyz")}},
      {"132 characters cut to 80", 1, 12, "OUT", kOut, lng, {lng.substr(0, 80)}},
      {"132 characters with '+'", 1, 12, "OUT", kOut, lngp, {" " + lngp.substr(1, 79)}},
      {"trailing blanks kept", 1, 12, "OUT", kOut, "a ", {pad("a")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QORSCREEN.SCR = c.scr;
    QORCMP.ICMP = c.icmp;
    // Records pile up on the units through the loop, so the earlier ones are counted here and cut
    // off below, leaving what this call added.
    const Records before = records(c.unit);
    put(1, c.line);
    write(c.channel);
    Records got = records(c.unit);
    got.erase(got.begin(), got.begin() + static_cast<long>(before.size()));
    EXPECT_EQ(got, c.expect);
  }
  EXPECT_TRUE(history_.empty());
}

// -------------------------------------------------------------- history path

TEST_F(MessageChannels, HistoryPathUnderTheExecutive) {
  const std::string lng = long_line(' ');
  struct Case {
    const char* what;
    int64_t scr, zve;
    std::string line;
    std::string expect;
  };
  // Column 1 is control and is left out, which gives 79 characters, except for '*', which is kept
  // and gives 80. A '+' line ends in CR, so that the next line can overwrite it, when SCR is 1 and
  // ZVE is 0. ZVE 1 turns that CR into LF.
  const Case cases[] = {
      {"normal line: columns 2-80 and LF", 1, 0, " hello", pad("hello", 79) + "\n"},
      {"other column 1 is dropped", 1, 0, "Xyz", pad("yz", 79) + "\n"},
      {"'*': columns 1-80 and LF", 1, 0, "*star", pad("*star") + "\n"},
      {"'+', SCR 1, ZVE 0: CR", 1, 0, "+p", pad("p", 79) + "\r"},
      {"'+', SCR 1, ZVE 1: LF", 1, 1, "+p", pad("p", 79) + "\n"},
      {"'+', SCR 0, column 2 blank: LF", 0, 0, "+ p", pad(" p", 79) + "\n"},
      {"'+', SCR 0, column 2 not blank: dropped", 0, 1, "+p", ""},
      {"'*' with SCR 0", 0, 0, "*s", pad("*s") + "\n"},
      {"132 characters: columns 2-80", 1, 0, lng, lng.substr(1, 79) + "\n"},
  };
  // -1 has its lowest bit set, which sends STD to the history instead of its unit.
  QOREXE.LEXEC = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QORSCREEN.SCR = c.scr;
    QORMSW.ZVE = c.zve;
    history_.clear();
    put(1, c.line);
    write("STD");
    EXPECT_EQ(history_, c.expect);
  }
  EXPECT_TRUE(records(kStd).empty());
}

// The value 2 is nonzero but has a clear lowest bit, so a plain test against zero would wrongly
// choose the history here.
TEST_F(MessageChannels, ExecutiveFlagIsTestedOnItsLowestBit) {
  QOREXE.LEXEC = 2;  // even: not under the executive
  put(1, " x");
  write("STD");
  EXPECT_TRUE(history_.empty());
  EXPECT_EQ(records(kStd), Records{pad(" x")});
}

// ------------------------------------------------------------- channel list

TEST_F(MessageChannels, ChannelListSelectsUnits) {
  struct Case {
    bool exe;
    const char* channels;
    std::vector<int64_t> units;  // each receives the line once per mention
    bool history;
  };
  // A name ends at a blank or comma. Blanks after a comma are skipped, so "STD, OUT" reaches both
  // units, but in "STD OUT" the second word is not read. An empty element or a name that starts
  // with INIT ends the list silently: "STD,INIT,OUT" reaches STD alone.
  const Case cases[] = {
      {false, "STD", {kStd}, false},
      {false, "OUT", {kOut}, false},
      {false, "ACT", {kAct}, false},
      {false, "RPT", {kRpt}, false},
      {false, "ERR", {kOut}, false},
      {false, "std,out", {kStd, kOut}, false},
      {false, "out", {kOut}, false},
      {false, "STD,OUT,RPT", {kStd, kOut, kRpt}, false},
      {false, "STD,OUT,ACT", {kStd, kOut, kAct}, false},
      {false, "OUT,STD", {kStd, kOut}, false},
      {false, "OUT,OUT", {kOut, kOut}, false},
      {false, "STD OUT", {kStd}, false},
      {false, "STD, OUT", {kStd, kOut}, false},
      {false, "STD,OUT   ", {kStd, kOut}, false},
      {false, "  STD,OUT", {kStd, kOut}, false},
      {false, "STD,", {kStd}, false},
      {false, "STD,INIT,OUT", {kStd}, false},
      {false, "STD,,OUT", {kStd}, false},
      {false, "STD, ,OUT", {kStd}, false},
      {false, ",STD", {}, false},
      {false, "INIT", {}, false},
      {false, "INITX", {}, false},
      {false, "init", {}, false},
      {false, "", {}, false},
      {false, "    ", {}, false},
      {true, "ERR", {kHostErr}, false},
      {true, "RPT", {kHostRpt}, false},
      {true, "OUT", {kOut}, false},
      {true, "ACT", {kAct}, false},
      {true, "STD,OUT", {kOut}, true},
      {true, "INIT,STD", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("channels \"") + c.channels + "\"" + (c.exe ? " under EXE" : ""));
    QOREXE.LEXEC = c.exe ? -1 : 0;
    std::vector<Records> before;
    // All units are recorded, not just the expected ones, so that a line sent to a wrong unit
    // fails the test too.
    for (int64_t u : kUnits) before.push_back(records(u));
    history_.clear();
    put(1, " line");
    write(c.channels);
    for (size_t k = 0; k < std::size(kUnits); ++k) {
      Records want = before[k];
      // One copy is expected per mention, so "OUT,OUT" asks for two records on OUT. Order in the
      // list makes no difference to this comparison.
      for (int64_t u : c.units)
        if (u == kUnits[k]) want.push_back(pad(" line"));
      EXPECT_EQ(records(kUnits[k]), want) << "unit " << kUnits[k];
    }
    EXPECT_EQ(history_, c.history ? pad("line", 79) + "\n" : "");
    // The buffer must be freed even when the list selects nothing, as with "" or "INIT"; otherwise
    // the old line would still be there at the next call.
    EXPECT_TRUE(buffer_is_free());
  }
}

// QOR_WRITE reads every unit word at each call: a word changed between two
// calls moves the second line.
TEST_F(MessageChannels, UnitWordsAreReadAtEveryCall) {
  struct Case {
    const char* channel;
    // The ERR row points at the OUT word, because outside the executive ERR writes to the unit of
    // OUT.
    int64_t* word;
    // The two units must differ within a row: both snapshots are taken before the writes, and each
    // is extended by just one line.
    int64_t first, second;  // the unit of the first line, the word's new value
  };
  const Case cases[] = {
      {"STD", &QORUNT.STD, kStd, kAct},   {"OUT", &QORUNT.OUT, kOut, kRpt},
      {"ACT", &QORUNT.ACT, kAct, kStd},   {"RPT", &QORIOU.RPT, kRpt, kOut},
      {"ERR", &QORUNT.OUT, kOut, kStd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    // The word is put back after the second write, so the next row starts from the original units;
    // the STD row would otherwise leave STD pointing at the ACT unit.
    const int64_t kept = *c.word;
    std::vector<Records> before;
    for (int64_t u : {c.first, c.second}) before.push_back(records(u));
    put(1, " one");
    write(c.channel);
    *c.word = c.second;
    put(1, " two");
    write(c.channel);
    *c.word = kept;
    before[0].push_back(pad(" one"));
    before[1].push_back(pad(" two"));
    EXPECT_EQ(records(c.first), before[0]);
    EXPECT_EQ(records(c.second), before[1]);
  }
}

TEST_F(MessageChannels, UnknownChannelWarnsAndGoesToTheConsole) {
  struct Case {
    const char* channels;
    Records std_records;
    Records out_records;
  };
  const std::string l = pad(" line");
  // The warning goes to both STD and OUT, then the line itself goes to STD, and the rest of the
  // list is still served. "STD,LOG" therefore puts the line on STD twice, once by name and once by
  // default. The name is shown in upper case and cut at the first blank. It must match in full:
  // "OU" and "OUTPUT" are both unknown.
  const Case cases[] = {
      {"LOG", {kUnitError, "LOG", l}, {kUnitError, "LOG"}},
      {"log", {kUnitError, "LOG", l}, {kUnitError, "LOG"}},
      {"LOG FILE", {kUnitError, "LOG", l}, {kUnitError, "LOG"}},
      {"OUTPUT", {kUnitError, "OUTPUT", l}, {kUnitError, "OUTPUT"}},
      {"OU", {kUnitError, "OU", l}, {kUnitError, "OU"}},
      {"INI", {kUnitError, "INI", l}, {kUnitError, "INI"}},
      {"LOG,OUT", {kUnitError, "LOG", l}, {kUnitError, "LOG", l}},
      {"STD,LOG", {l, kUnitError, "LOG", l}, {kUnitError, "LOG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    const size_t s0 = records(kStd).size(), o0 = records(kOut).size();
    put(1, " line");
    write(c.channels);
    const Records s = records(kStd), o = records(kOut);
    EXPECT_EQ(Records(s.begin() + static_cast<long>(s0), s.end()), c.std_records);
    EXPECT_EQ(Records(o.begin() + static_cast<long>(o0), o.end()), c.out_records);
  }
  EXPECT_TRUE(history_.empty());
}

TEST_F(MessageChannels, UnknownChannelUnderTheExecutiveWarnsInTheHistory) {
  QOREXE.LEXEC = -1;
  put(1, " line");
  write("LOG");
  EXPECT_EQ(history_, kHistoryWarning + pad("line", 79) + "\n");
  // The warning that would otherwise reach STD and OUT appears on no unit here, OUT included.
  for (int64_t u : kUnits) EXPECT_TRUE(records(u).empty()) << "unit " << u;
}

// --------------------------------------------------------- print frequency

TEST_F(MessageChannels, PrintFrequencyZeroSilencesOnlyQorWrite) {
  struct Case {
    int64_t iprint;
    bool sized;
    size_t records;
  };
  // Zero is the one silent value: -1 still writes a record, and QOR_WRITESZ writes even with 0.
  const Case cases[] = {{0, false, 0}, {-1, false, 1}, {1, false, 1}, {7, false, 1},
                        {0, true, 1},  {-1, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("IPRINT " + std::to_string(c.iprint) + (c.sized ? " QOR_WRITESZ" : " QOR_WRITE"));
    QORPM3.IPRINT = c.iprint;
    const size_t before = records(kOut).size();
    put(1, " line");
    if (c.sized)
      writesz("OUT", 90);
    else
      write("OUT");
    EXPECT_EQ(records(kOut).size() - before, c.records);
    // A silenced call must still free the buffer, or its lines would come out with a later
    // message.
    EXPECT_TRUE(buffer_is_free());
  }
}

// ---------------------------------------------------------- used-line count

TEST_F(MessageChannels, LineCountFollowsTheLastUsedLine) {
  struct Case {
    const char* what;
    // Pairs of a line number, counted from 1, and its text. Lines that are not listed keep the
    // free marker.
    std::vector<std::pair<int64_t, std::string>> lines;
    Records expect;
  };
  std::vector<std::pair<int64_t, std::string>> full;
  Records full_records;
  for (int64_t i = 1; i <= 40; ++i) {
    full.emplace_back(i, " line " + std::to_string(i));
    full_records.push_back(pad(" line " + std::to_string(i)));
  }
  Records last_only(39, pad("\b"));
  last_only.push_back(pad(" forty"));
  const Case cases[] = {
      {"lines 1 to 3", {{1, " a"}, {2, " b"}, {3, " c"}}, {pad(" a"), pad(" b"), pad(" c")}},
      {"a free line between used lines", {{1, " a"}, {3, " c"}}, {pad(" a"), pad("\b"), pad(" c")}},
      {"no line used: line 1 alone", {}, {pad("\b")}},
      {"a blank line counts as used",
       {{1, " a"}, {5, ""}},
       {pad(" a"), pad("\b"), pad("\b"), pad("\b"), pad("")}},
      {"the marker with text counts as used", {{1, " a"}, {2, "\bX"}}, {pad(" a"), pad("\bX")}},
      {"the marker with a tab is free", {{1, " a"}, {2, "\b\t"}}, {pad(" a")}},
      {"a full buffer goes out whole", full, full_records},
      {"line 40 used: all 40 lines", {{40, " forty"}}, last_only},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t s0 = records(kStd).size(), o0 = records(kOut).size();
    for (const auto& [i, text] : c.lines) put(i, text);
    write("STD,OUT");
    const Records s = records(kStd), o = records(kOut);
    EXPECT_EQ(Records(s.begin() + static_cast<long>(s0), s.end()), c.expect);
    EXPECT_EQ(Records(o.begin() + static_cast<long>(o0), o.end()), c.expect);
    // This is also what the next row relies on: it sets its own lines only, and a leftover line
    // would raise its count.
    EXPECT_TRUE(buffer_is_free());
  }
}

TEST_F(MessageChannels, NoLineUsedUnderTheExecutive) {
  QOREXE.LEXEC = -1;
  write("STD");
  // One line goes out even with nothing used. Its marker sits in column 1, which the history
  // drops, so 79 blanks and the LF remain.
  EXPECT_EQ(history_, std::string(79, ' ') + "\n");
}

TEST_F(MessageChannels, ShortLinesArePaddedAndOnlyTheGivenLinesFreed) {
  char lines[3][10];
  const std::string text[3] = {" ab       ", "\b         ", "*cd       "};
  // Each text is exactly 10 characters and fills its row without a terminator. The rows lie next
  // to each other, as the routine expects from a pointer to the first line and a line length.
  for (int k = 0; k < 3; ++k) std::copy(text[k].begin(), text[k].end(), lines[k]);
  const int64_t n = 3;
  // The 3 is the length of "OUT" and the 10 the length of one line; the number of lines is passed
  // through n.
  QOR_WRITE("OUT", lines[0], &n, 3, 10);
  EXPECT_EQ(records(kOut), (Records{pad(" ab"), pad("\b"), pad("*cd")}));
  for (const auto& l : lines) EXPECT_EQ(std::string(l, 10), "\b         ");
  EXPECT_TRUE(buffer_is_free());  // the shared buffer was not touched
}

TEST_F(MessageChannels, NoLinesGivenWritesNothing) {
  put(1, " a");
  for (int64_t n : {0, -1}) {
    QOR_WRITE("OUT", QORLIN.LINE[0], &n, 3, qor::kMsgWidth);
    const int64_t w = 90;
    QOR_WRITESZ("OUT", QORLIN.LINE[0], &n, &w, 3, qor::kMsgWidth);
  }
  EXPECT_TRUE(records(kOut).empty());
  EXPECT_EQ(line(1).str(), pad(" a", 132));
}

// -------------------------------------------------------------- QOR_WRITESZ

TEST_F(MessageChannels, WritesizeWidths) {
  const std::string lng = long_line(' ');
  const std::string lngp = long_line('+');
  const std::string lngs = long_line('*');
  struct Case {
    const char* what;
    bool exe;
    int64_t scr;
    const char* channel;
    int64_t width;
    std::string line;
    std::string history;
    int64_t unit;
    Records expect;
  };
  // WIDTH governs the history: it is held between 0 and the 132 characters of the line, and 90
  // gives columns 2 to 90, 89 characters. Records on the units stay at 80 columns. There a WIDTH
  // above 80 shows only where the plus is removed: the line moves left and column 81 fills the
  // end, while WIDTH 80 puts a blank in front of columns 2 to 80.
  const Case cases[] = {
      {"history: columns 2-WIDTH", true, 1, "STD", 90, lng, lng.substr(1, 89) + "\n", kStd, {}},
      {"history '*': columns 1-WIDTH", true, 1, "STD", 90, lngs, lngs.substr(0, 90) + "\n", kStd, {}},
      {"history '+': columns 2-WIDTH and CR", true, 1, "STD", 90, lngp, lngp.substr(1, 89) + "\r", kStd, {}},
      {"history: WIDTH clamped to the line", true, 1, "STD", 200, lng, lng.substr(1, 131) + "\n", kStd, {}},
      {"history: WIDTH 1 leaves the terminator", true, 1, "STD", 1, lng, "\n", kStd, {}},
      {"history '*': WIDTH 1 is column 1", true, 1, "STD", 1, lngs, "*\n", kStd, {}},
      {"history '*': WIDTH 0 leaves the terminator", true, 1, "STD", 0, lngs, "\n", kStd, {}},
      {"history: negative WIDTH", true, 1, "STD", -5, lng, "\n", kStd, {}},
      {"report '+': columns 2-81", false, 1, "OUT", 90, lngp, "", kOut, {lngp.substr(1, 80)}},
      {"report '+', WIDTH 80: as QOR_WRITE", false, 1, "OUT", 80, lngp, "", kOut, {" " + lngp.substr(1, 79)}},
      {"report '+', WIDTH clamped", false, 1, "OUT", 500, lngp, "", kOut, {lngp.substr(1, 80)}},
      {"report normal line: columns 1-80", false, 1, "OUT", 90, lng, "", kOut, {lng.substr(0, 80)}},
      {"report '*': columns 1-80", false, 1, "OUT", 90, lngs, "", kOut, {lngs.substr(0, 80)}},
      {"console SCR 0 '+' blank column 2: columns 2-81", false, 0, "STD", 90, "+ " + lng.substr(2),
       "", kStd, {(" " + lng.substr(2)).substr(0, 80)}},
      {"console SCR 1 '+' stands as it is", false, 1, "STD", 90, lngp, "", kStd, {lngp.substr(0, 80)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // QOR_WRITESZ holds on to settings from its first call, so the state is reset before each row
    // sets LEXEC; without that, a row could run with the choice of an earlier one.
    qor::runtime::reset_state();
    QOREXE.LEXEC = c.exe ? -1 : 0;
    QORSCREEN.SCR = c.scr;
    history_.clear();
    // Taken after the reset and just before the write, so that the comparison covers this row's
    // records alone.
    const size_t before = records(c.unit).size();
    put(1, c.line);
    writesz(c.channel, c.width);
    EXPECT_EQ(history_, c.history);
    const Records got = records(c.unit);
    EXPECT_EQ(Records(got.begin() + static_cast<long>(before), got.end()), c.expect);
    EXPECT_TRUE(buffer_is_free());
  }
}

TEST_F(MessageChannels, WritesizeKeepsItsFirstSettingsButScr) {
  put(1, " one");
  writesz("STD", 90);
  QORUNT.STD = kAct;  // not seen: the units are those of the first call
  put(1, " two");
  writesz("STD", 90);
  // With SCR 0 a '+' line whose column 2 is not blank is dropped. "+three" is therefore missing
  // from the records below, which shows that the new value was used.
  QORSCREEN.SCR = 0;  // seen at every call
  put(1, "+three");
  writesz("STD", 90);
  EXPECT_EQ(records(kStd), (Records{pad(" one"), pad(" two")}));
  EXPECT_TRUE(records(kAct).empty());
}

TEST_F(MessageChannels, WritesizeUnknownChannelAndListRules) {
  put(1, " line");
  // The unknown name brings the warning and the default line on STD, OUT is still served, and INIT
  // ends the list before ACT is reached.
  writesz("log,OUT,INIT,ACT", 90);
  EXPECT_EQ(records(kStd), (Records{kUnitError, "LOG", pad(" line")}));
  EXPECT_EQ(records(kOut), (Records{kUnitError, "LOG", pad(" line")}));
  EXPECT_TRUE(records(kAct).empty());

  // Needed because the call above has already fixed the settings; the executive flag set next
  // would otherwise not be seen.
  qor::runtime::reset_state();
  QOREXE.LEXEC = -1;
  put(1, " line");
  writesz("LOG", 90);
  // The line has 89 characters, columns 2 to 90, where QOR_WRITE would give 79. The warning text
  // is the same for both routines.
  EXPECT_EQ(history_, kHistoryWarning + pad("line", 89) + "\n");
}

TEST_F(MessageChannels, WritesizeLineCountAsQorWrite) {
  put(40, " forty");
  writesz("OUT", 90);
  const Records got = records(kOut);
  // Stops the test on a wrong count, since the checks below index up to record 39.
  ASSERT_EQ(got.size(), 40u);
  EXPECT_EQ(got[0], pad("\b"));
  EXPECT_EQ(got[39], pad(" forty"));
}

}  // namespace
