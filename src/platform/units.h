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
#ifndef QOR_PLATFORM_UNITS_H
#define QOR_PLATFORM_UNITS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ftext.h"

namespace qor::io {

constexpr int kEof = -1;
constexpr int kError = 1;

constexpr int64_t kConsoleUnit = 73;     // preconnected to stdout
constexpr int64_t kLastResortUnit = 20;  // preconnected to stderr
constexpr int64_t kInputUnit = 5;        // preconnected to stdin

enum class Status { Old, Unknown, New, Scratch, Replace };  // New acts as Unknown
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
// already connected to another unit is refused.
int open(int64_t unit, const OpenSpec& spec);
// Disconnect; `remove` deletes the file (never a preconnected stream).  A unit
// that is not connected is a no-op returning 0.
int close(int64_t unit, bool remove = false);

bool is_open(int64_t unit);
bool file_exists(std::string_view name);
// Unit connected to the named file (compared by device and inode), or -1.
int64_t unit_of_file(std::string_view name);
// "SEQUENTIAL" / "DIRECT" / "FORMATTED" / "UNFORMATTED", or "UNDEFINED".
std::string access_of_unit(int64_t unit);
std::string form_of_unit(int64_t unit);
std::string access_of_file(std::string_view name);
std::string form_of_file(std::string_view name);
// File system path for a library name (see the header comment).
std::string map_path(std::string_view name);

// Formatted sequential records.  A write makes its record the file's last.
int write_record(int64_t unit, CText record);
// Non-advancing write (prompt): the bytes without a record end.
int write_partial(int64_t unit, CText text);
// Read one record into `field`: blank-padded or cut, trailing CR dropped.
// `*got` (may be null) receives the record's own length.
int read_record(int64_t unit, Text field, int64_t* got = nullptr);
// Read one whole record as a string.
int read_line(int64_t unit, std::string& line);
int rewind(int64_t unit);

// Unformatted sequential records, framed by 4-byte little-endian byte counts.
int write_unformatted(int64_t unit, const void* bytes, int64_t n);
// Read the next record; up to `cap` bytes are stored, `*got` the record's length.
int read_unformatted(int64_t unit, void* bytes, int64_t cap, int64_t* got);

// Unformatted direct access, record k from 1.
int write_direct(int64_t unit, int64_t k, const void* bytes, int64_t n);
int read_direct(int64_t unit, int64_t k, void* bytes, int64_t n);

int flush(int64_t unit);
void flush_all();

// Flush and close every unit, then end the process with a non-zero status.
[[noreturn]] void fatal_stop(int status = 1);

}  // namespace qor::io

#endif
