// QOR_WRITE: send the lines of a message buffer to a comma list of channels
// (console STD, solver report OUT, active-bounds report ACT, model report
// RPT, error channel ERR), then free the lines; and the implementation it
// shares with QOR_WRITESZ (qor_writesz.cpp, through qor_write.h).
//
// Both routines run the one implementation below: the used-line count, the
// channel list with its unknown-channel warning, the host-history path (the
// console under the executive) and the unit path.  They differ only in the
// print-frequency test, in when the switches and units are looked up (every
// call, or once per process apart from SCR) and in the last column sent (80,
// or WIDTH).
//
// Out of memory (a text of the host's history could not be built): the
// lines are freed as after any call, and the guard's line on unit 20 tells
// that the message did not arrive whole.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/data_blocks.h"
#include "platform/boundary.h"
#include "platform/ftext.h"
#include "platform/units.h"
#include "platform/views.h"
#include "qor/blocks.h"
#include "qor/hostutil.h"
#include "qor/messages.h"
#include "qor/symbols.h"
#include "runtime/qor_write.h"
#include "runtime/runtime_state.h"
#include "runtime/string_ops.h"
#include "runtime/symbol_table.h"

namespace {

using qor::CText;
using qor::Text;
using qor::TextArray;

constexpr char kLF = '\n';
constexpr char kCR = '\r';
constexpr int64_t kRecordLen = 80;  // columns of a record on a unit
constexpr int64_t kWordLen = 40;    // longest channel word read from an item

using Settings = qor::runtime::WriterSettings;

// Channel words in the order they are compared.
struct Channel {
  std::string_view word;
  int64_t Settings::*unit;
};
constexpr Channel kChannels[] = {
    {"ACT", &Settings::act}, {"ERR", &Settings::err}, {"OUT", &Settings::out},
    {"RPT", &Settings::rpt}, {"STD", &Settings::std_unit},
};

// The warning for a channel word that names no channel.
constexpr std::string_view kUnitRecord = "Error in Logical Unit ";
constexpr std::string_view kHistoryWarning[] = {
    "+------------------------------------+",
    " WARNING: Error in unit specification",
    "          Default output is standard",
    "+------------------------------------+",
};

// A line is free when column 1 holds the marker and nothing is visible.
bool is_free(CText line) {
  return line.ch(1) == qor::kFreeMark && qor::strlen(line) == 0;
}

// Number of lines to send: up to the last used line (a full buffer goes out
// whole); line 1 alone when no line is used.
int64_t lines_to_send(const TextArray& lines, int64_t n) {
  for (int64_t i = n; i >= 1; --i)
    if (!is_free(lines(i))) return i;
  return 1;
}

// Columns a..b of a line (blanks beyond its end) and a terminator, as one
// text of the host's history.
void to_history(CText line, int64_t a, int64_t b, char terminator) {
  std::string text;
  for (int64_t i = a; i <= b; ++i) text.push_back(line.ch(i));
  text.push_back(terminator);
  ZVKHIS_WRITE(text.data(), static_cast<int64_t>(text.size()));
}

// Columns a..b of a line as one record of 80 characters: a shorter text is
// right-aligned behind blanks, a longer one cut.  `lead` puts one more blank
// in front (the 81-character console record).
void to_unit(int64_t unit, CText line, int64_t a, int64_t b, bool lead = false) {
  char record[kRecordLen + 1];
  int64_t k = 0;
  if (lead) record[k++] = ' ';
  const int64_t end = k + kRecordLen;
  for (int64_t pad = kRecordLen - std::max<int64_t>(b - a + 1, 0); pad > 0; --pad)
    record[k++] = ' ';
  for (int64_t i = a; k < end; ++i) record[k++] = line.ch(i);
  qor::io::write_record(unit, CText(record, k));
}

// One line on the host's history; `last` is the last column sent.
void history_line(CText line, const Settings& s, int64_t last) {
  const char c = line.ch(1);
  if (c == '*') {
    to_history(line, 1, last, kLF);
  } else if (c != '+') {
    to_history(line, 2, last, kLF);
  } else if (s.scr != 0) {
    to_history(line, 2, last, s.zve == 0 ? kCR : kLF);  // CR: the next line overwrites it
  } else if (line.ch(2) == ' ') {
    to_history(line, 2, last, kLF);
  }  // else a progress line is dropped while the screen switch is off
}

// One line as a record on a unit.  The records that have column 1 replaced by
// a blank (columns 2 to 80) and the "*" records (columns 1 to 80) run to
// `last` instead when it is not 80; any other line is columns 1 to 80.
void unit_line(int64_t unit, CText line, const Settings& s, int64_t last) {
  const char c = line.ch(1);
  const bool console = unit == s.std_unit;
  if (s.scr == 0 && c == '+' && console) {
    if (line.ch(2) == ' ') to_unit(unit, line, 2, last);
  } else if (c == '*') {
    to_unit(unit, line, 1, last, s.icmp == 1 && console);
  } else if (c == '+' && (s.icmp == 9 || s.icmp == 13 || !console)) {
    to_unit(unit, line, 2, last);
  } else {
    to_unit(unit, line, 1, kRecordLen);
  }
}

void send_line(int64_t unit, CText line, const Settings& s, int64_t last) {
  if (s.exe && unit == s.std_unit)
    history_line(line, s, last);
  else
    unit_line(unit, line, s, last);
}

void warn_unknown_channel(CText word, const Settings& s) {
  if (s.exe) {
    for (std::string_view w : kHistoryWarning) {
      std::string text(1, kLF);
      text.append(w);
      ZVKHIS_WRITE(text.data(), static_cast<int64_t>(text.size()));
    }
    return;
  }
  for (int64_t unit : {s.std_unit, s.out}) {
    qor::io::write_record(unit, CText(kUnitRecord));
    qor::io::write_record(unit, word);
  }
}

// The next channel word of the list: the first blank-delimited word, upper
// case, of the item that begins at the first visible character at or after
// `start`; the item ends before the next comma outside quotes, or at `last`.
// `*end` receives the item's last position.
void next_channel_word(CText channels, int64_t start, int64_t last,
                       qor::FixedText<kWordLen>& word, int64_t* end) {
  word = CText();
  *end = last;
  const int64_t first = qor::nextc(channels, start);
  if (first == 0) return;  // an empty list, or nothing after the last comma
  const int64_t comma = qor::qindex(channels.sub(first, last), ",");
  if (comma > 0) *end = first + comma - 2;
  qor::FixedText<kWordLen> raw;
  int64_t pos = 1;
  qor::getkeyw(raw, channels.sub(first, *end), pos);
  qor::upper(word, raw);
}

}  // namespace

namespace qor::runtime {

// Everything but SCR, which both routines look up at every call.  Each
// symbol is read as QOR_INT reads it, from the entry its name chose when this
// file was compiled.
Settings look_up_writer_settings() {
  Settings s;
  s.exe = qor::symbol_value(qor::symbol_id("EXE")) == 1;
  s.zve = qor::symbol_value(qor::symbol_id("ZVE"));
  s.icmp = qor::symbol_value(qor::symbol_id("ICMP"));
  s.std_unit = qor::symbol_value(qor::symbol_id("STD"));
  s.err = qor::symbol_value(qor::symbol_id("ERR"));
  s.out = qor::symbol_value(qor::symbol_id("OUT"));
  s.act = qor::symbol_value(qor::symbol_id("ACT"));
  s.rpt = qor::symbol_value(qor::symbol_id("RPT"));
  return s;
}

void free_lines(const TextArray& lines, int64_t n) {
  for (int64_t i = 1; i <= n; ++i) {
    const Text line = lines(i);
    line.blank();
    line.put(1, qor::kFreeMark);
  }
}

void write_lines(CText channels, const TextArray& lines, int64_t n, WriterSettings s,
                 int64_t last) {
  s.scr = qor::symbol_value(qor::symbol_id("SCR"));
  const int64_t count = lines_to_send(lines, n);
  const int64_t ll = qor::strlenb(channels);
  for (int64_t start = 1;;) {
    qor::FixedText<kWordLen> word;
    int64_t end = 0;
    next_channel_word(channels, start, ll, word, &end);
    const CText w = word.cview().sub(1, qor::strlen(word));

    const Channel* hit = nullptr;
    for (const Channel& ch : kChannels)
      if (qor::text_eq(w, ch.word)) {
        hit = &ch;
        break;
      }
    int64_t unit = s.std_unit;
    if (hit != nullptr) {
      unit = s.*(hit->unit);
    } else if (w.empty() || qor::text_eq(word.sub(1, 4), "INIT")) {
      break;  // INIT, an empty item or an empty list ends the list unsent
    } else {
      warn_unknown_channel(w, s);
    }

    for (int64_t i = 1; i <= count; ++i) send_line(unit, lines(i), s, last);

    if (end >= ll || channels.ch(end + 1) != ',') break;
    start = end + 2;
  }
  free_lines(lines, n);
}

}  // namespace qor::runtime

extern "C" QOR_API void QOR_WRITE(const char* CHANNELS,   // in: comma list of channel words
                                  char* LINES,            // in/out: NLINES lines, freed on return
                                  const int64_t* NLINES,  // in
                                  int64_t CHANNELS_len, int64_t LINES_len) noexcept {
  const int64_t n = *NLINES;
  if (n < 1) return;  // no line to send or free
  const TextArray lines(LINES, LINES_len);
  qor::guard(
      "QOR_WRITE",
      [&] {
        if (QORPM3.IPRINT == 0) {
          qor::runtime::free_lines(lines, n);
          return;
        }
        qor::runtime::write_lines(CText(CHANNELS, CHANNELS_len), lines, n,
                                  qor::runtime::look_up_writer_settings(), kRecordLen);
      },
      [&] { qor::runtime::free_lines(lines, n); });
}
