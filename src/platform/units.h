// The numbered-unit file run time that the library shares with its host.
//
// Files are connected to integer unit numbers.  Units 73 (console) and 20
// (last-resort lines) are preconnected to stdout and stderr, and the default
// input unit (5) to stdin; a unit of 0 or below is never connectable; a write
// to a unit that nobody opened is discarded.  A name reaches the file system
// through map_path() only: the exact name when it exists, else with "\" read
// as "/", else with existing components matched case-insensitively.
//
// Every call returns a status instead of throwing or printing:
//   0 success, kEof end of file on a read, any other value an error.
//
// Rules of the unit table:
//   - A preconnected unit uses the C stream itself (stdout, stderr, stdin), so
//     its records interleave with anything else the process writes there.
//     Closing it only flushes: it stays connected and nothing is unlinked.  A
//     preconnected unit that was opened on a file returns to its stream when
//     that file is closed.
//   - A write to an unconnected unit (or to a unit of 0 or below) is discarded
//     and returns kNotConnected; nothing is created.  Reads return the same.
//   - Sequential files: the first write after the open, a read or a rewind
//     cuts the file at the current position, so the record written becomes
//     the file's last.  Files are buffered; the console streams keep the
//     buffering of the C library.
//   - A formatted file whose last record was left open by write_partial gets
//     its line end when it is closed.  The console streams get nothing added.
//   - Direct access is always unformatted; RECL counts 4-byte words.  A record
//     shorter than RECL is padded with zero bytes; a read may take any number
//     of bytes from the start of record k as long as the file holds them.
//   - Unformatted sequential records are framed by a 4-byte little-endian
//     byte count before and after the bytes; a record of more than 2^31-1
//     bytes is refused.
//   - A file opened for writing that the process may only read is connected
//     read-only: reads work, writes fail.
#ifndef QOR_PLATFORM_UNITS_H
#define QOR_PLATFORM_UNITS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ftext.h"

namespace qor::io {

constexpr int kEof = -1;
constexpr int kError = 1;         // refused, or the system call failed
constexpr int kNotConnected = 2;  // no connection on the unit (a write is discarded)
constexpr int kBadUnit = 3;       // OPEN of a unit of 0 or below
constexpr int kInUse = 4;         // the file is connected to another unit

constexpr int64_t kConsoleUnit = 73;     // preconnected to stdout
constexpr int64_t kLastResortUnit = 20;  // preconnected to stderr
constexpr int64_t kInputUnit = 5;        // preconnected to stdin

// Old needs an existing regular file: what is not one (a named pipe, a
// device) is refused as missing, so a reader never waits for a writer or
// reads without end.  New acts as Unknown: an existing file is reused (and
// cut by the first write).  Replace empties an existing file at the open.  Scratch opens an
// anonymous temporary file (the name is not used) that vanishes at close.
enum class Status { Old, Unknown, New, Scratch, Replace };
enum class Form { Formatted, Unformatted };
enum class Access { Sequential, Direct };

struct OpenSpec {
  std::string_view name;           // file name as the library holds it (trailing blanks ignored)
  Status status = Status::Unknown;
  Form form = Form::Formatted;
  Access access = Access::Sequential;
  int64_t recl = 0;                // direct access: record length in 4-byte words
  bool append = false;             // position after the last record
  bool readonly = false;
};

// Connect `unit` to a file.  A unit already connected is closed first; a file
// already connected to another unit is refused (kInUse, the unit keeps its
// old connection).
int open(int64_t unit, const OpenSpec& spec) noexcept;
// Disconnect; `remove` deletes the file (never a preconnected stream).  A unit
// that is not connected is a no-op returning 0.
int close(int64_t unit, bool remove = false) noexcept;

bool is_open(int64_t unit) noexcept;
// Whether the unit is connected to a regular file (not a stream, a device,
// a pipe or a scratch file the system gave no name).
bool is_regular(int64_t unit) noexcept;
// Whether the named file exists as a regular file: a directory, a named
// pipe or a device does not count, as an open with Status::Old refuses it.
// The name is mapped first, which takes memory: std::bad_alloc reaches the
// caller, who cannot tell "no" from "could not look".
bool file_exists(std::string_view name);
// Unit connected to the named regular file (compared by device and inode),
// or -1.  As file_exists, std::bad_alloc reaches the caller.
int64_t unit_of_file(std::string_view name);
// Whether the named regular file was opened by name in this process outside a
// UserFiles scope: a file the library reads or writes (settings, data and
// report files), as against one a user named through a report template.
// Files are compared by their absolute paths, so the name of a file the
// library has removed still counts.  As file_exists, std::bad_alloc
// reaches the caller.
bool library_file(std::string_view name);
// While one lives, the files opened are the user's: they do not enter the
// register of library files.
class UserFiles {
 public:
  UserFiles() noexcept;
  ~UserFiles();
  UserFiles(const UserFiles&) = delete;
  UserFiles& operator=(const UserFiles&) = delete;
};
// "SEQUENTIAL" / "DIRECT" / "FORMATTED" / "UNFORMATTED", or "UNDEFINED".
std::string access_of_unit(int64_t unit);
std::string form_of_unit(int64_t unit);
std::string access_of_file(std::string_view name);
std::string form_of_file(std::string_view name);
// The file system path the unit's file was opened under ("" for a stream,
// a scratch file or an unconnected unit).
std::string path_of_unit(int64_t unit);
// File system path for a library name (see the header comment of units_path.cpp).
std::string map_path(std::string_view name);
// Give the file at the file system path `from` the path `to` (a file there
// is replaced); neither may be connected to a unit.  0, or kInUse, or
// kError when the system refuses.
int rename_file(const std::string& from, const std::string& to) noexcept;

// Formatted sequential records.  A write makes its record the file's last.
int write_record(int64_t unit, CText record) noexcept;
// Non-advancing write (prompt): the bytes without a record end.  The next
// read of the input unit flushes the console streams first.
int write_partial(int64_t unit, CText text) noexcept;
// Read one record into `field`: blank-padded or cut, trailing CR dropped.
// `*got` (may be null) receives the record's own length.  At the end of the
// file kEof is returned and `field` is left as it was.
int read_record(int64_t unit, Text field, int64_t* got = nullptr) noexcept;
// Read one whole record as a string.
int read_line(int64_t unit, std::string& line) noexcept;
// Back to the first record (sequential units).
int rewind(int64_t unit) noexcept;

// Unformatted sequential records, framed by 4-byte little-endian byte counts.
int write_unformatted(int64_t unit, const void* bytes, int64_t n) noexcept;
// Read the next record; up to `cap` bytes are stored, `*got` the record's length.
int read_unformatted(int64_t unit, void* bytes, int64_t cap, int64_t* got) noexcept;
// Read the next record whole.
int read_unformatted(int64_t unit, std::vector<unsigned char>& record) noexcept;

// Unformatted direct access, record k from 1.
int write_direct(int64_t unit, int64_t k, const void* bytes, int64_t n) noexcept;
int read_direct(int64_t unit, int64_t k, void* bytes, int64_t n) noexcept;

// Flush one unit (an unconnected unit is a no-op), or every unit.
int flush(int64_t unit) noexcept;
void flush_all() noexcept;

// Close every unit as close() does (files flushed, an open last record of a
// formatted file ended, nothing deleted); the standard units return to their
// streams.  Runs at the end of the process, at a fatal stop and at a reset
// of the platform state.
void close_all() noexcept;

// Flush and close every unit, then end the process with `status`, or with 1
// when `status` is not in 1..255 (a stop is never reported as success).
[[noreturn]] void fatal_stop(int status = 1) noexcept;

// Builds the payload of one unformatted record: 8-byte little-endian
// integers and reals, raw text bytes.  An allocation failure marks the
// builder failed (ok() false) and write() then refuses the record.
class RecordBuilder {
 public:
  RecordBuilder& i64(int64_t v) noexcept;
  RecordBuilder& f64(double v) noexcept;
  RecordBuilder& i64s(const int64_t* v, int64_t n) noexcept;
  RecordBuilder& f64s(const double* v, int64_t n) noexcept;
  RecordBuilder& text(CText t) noexcept;  // the bytes of t, its full length
  RecordBuilder& bytes(const void* p, int64_t n) noexcept;
  RecordBuilder& zeros(int64_t n) noexcept;

  void clear() noexcept { buf_.clear(); ok_ = true; }
  bool ok() const noexcept { return ok_; }
  const unsigned char* data() const noexcept { return buf_.data(); }
  int64_t size() const noexcept { return static_cast<int64_t>(buf_.size()); }
  // write_unformatted of the payload (kError after an allocation failure).
  int write(int64_t unit) const noexcept;

 private:
  std::vector<unsigned char> buf_;
  bool ok_ = true;
};

// Takes the payload of one unformatted record apart.  Every take returns
// false, and stores nothing, when the record has fewer bytes left than asked.
class RecordReader {
 public:
  RecordReader() = default;
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  RecordReader(RecordReader&&) = default;
  RecordReader& operator=(RecordReader&&) = default;
  // View `n` bytes the caller keeps alive.
  RecordReader(const unsigned char* p, int64_t n) noexcept : p_(p), n_(n < 0 ? 0 : n) {}
  // Read the next record of `unit` into the reader's own storage.
  int read(int64_t unit) noexcept;

  bool i64(int64_t& v) noexcept;
  bool f64(double& v) noexcept;
  bool i64s(int64_t* v, int64_t n) noexcept;
  bool f64s(double* v, int64_t n) noexcept;
  bool text(Text t) noexcept;  // exactly t.len() bytes
  bool bytes(void* p, int64_t n) noexcept;
  bool skip(int64_t n) noexcept;

  int64_t size() const noexcept { return n_; }
  int64_t remaining() const noexcept { return n_ - pos_; }

 private:
  bool take(int64_t n) const noexcept { return n >= 0 && n <= n_ - pos_; }
  std::vector<unsigned char> own_;
  const unsigned char* p_ = nullptr;
  int64_t n_ = 0;
  int64_t pos_ = 0;
};

}  // namespace qor::io

#endif
