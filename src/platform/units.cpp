// The unit table of the numbered-unit run time: open, close, inquire, the
// record reads and writes, flush and the fatal stop.
//
// Each connection holds either a C stream (sequential files and the three
// preconnected streams) or a bare descriptor (direct access, read and written
// with pread/pwrite).  The table lives in the platform state
// (platform_state.h): the three standard units in fixed places, every other
// unit in a short vector searched from the last unit used.  It is never
// destroyed, so a unit may still be written from an exit handler; the files
// are closed at exit.  The calls that return a status catch allocation
// failures and report them as kError; the inquiries that map a name or
// return a text let std::bad_alloc reach their caller, who cannot take "no"
// for an answer it did not get.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/boundary.h"
#include "platform/platform_state.h"
#include "platform/units.h"

namespace qor::io {
namespace {

Conn standard_stream(int64_t unit) {
  Conn c;
  c.unit = unit;
  c.preconnected = true;
  if (unit == kInputUnit) {
    c.f = stdin;
    c.can_write = false;
  } else {
    c.f = (unit == kConsoleUnit) ? stdout : stderr;
    c.can_read = false;
  }
  c.fd = ::fileno(c.f);
  return c;
}

// The fixed place of a standard unit in the table, or -1.
int standard_index(int64_t unit) {
  for (int k = 0; k < 3; ++k)
    if (UnitTable::kStandardUnits[k] == unit) return k;
  return -1;
}

UnitTable& table() { return platform::state().units; }

// Calls fn(conn) for every connection: the standard units first, then the
// files in table order.
template <class F>
void for_each_conn(F&& fn) {
  UnitTable& t = table();
  for (Conn& c : t.standard) fn(c);
  for (Conn& c : t.files) fn(c);
}

Conn* find(int64_t unit) {
  if (unit <= 0) return nullptr;
  UnitTable& t = table();
  if (const int k = standard_index(unit); k >= 0) return &t.standard[k];
  if (t.cache < t.files.size() && t.files[t.cache].unit == unit) return &t.files[t.cache];
  for (size_t i = 0; i < t.files.size(); ++i)
    if (t.files[i].unit == unit) {
      t.cache = i;
      return &t.files[i];
    }
  return nullptr;
}

// The (device, inode) of a connection's file when it is a regular file.
bool identity(const Conn& c, dev_t& dev, ino_t& ino) {
  if (!c.preconnected) {
    dev = c.dev;
    ino = c.ino;
    return c.regular;
  }
  struct stat st;
  if (::fstat(c.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  dev = st.st_dev;
  ino = st.st_ino;
  return true;
}

// The unit other than `except` connected to the regular file `st`, or -1.
int64_t unit_holding(const struct stat& st, int64_t except) {
  if (!S_ISREG(st.st_mode)) return -1;
  int64_t holder = -1;
  for_each_conn([&](const Conn& c) {
    dev_t dev;
    ino_t ino;
    if (holder < 0 && c.unit != except && identity(c, dev, ino) && dev == st.st_dev &&
        ino == st.st_ino)
      holder = c.unit;
  });
  return holder;
}

bool write_all(int fd, const unsigned char* p, size_t n, off_t at) {
  while (n > 0) {
    ssize_t k = ::pwrite(fd, p, n, at);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
    at += k;
  }
  return true;
}

// Bytes read at `at`, fewer only at the end of the file; -1 on an error.
ssize_t read_all(int fd, unsigned char* p, size_t n, off_t at) {
  size_t got = 0;
  while (got < n) {
    ssize_t k = ::pread(fd, p + got, n - got, at + static_cast<off_t>(got));
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return -1;
    if (k == 0) break;
    got += static_cast<size_t>(k);
  }
  return static_cast<ssize_t>(got);
}

// ---- stream state --------------------------------------------------------

// Before a write: the first write after an open, a read or a rewind cuts a
// regular file at the current position.
bool prepare_write(Conn& c) {
  if (c.last == LastOp::Write) return true;
  if (c.regular && !c.preconnected) {
    off_t pos = ::ftello(c.f);
    if (pos < 0 || ::fseeko(c.f, pos, SEEK_SET) != 0) return false;
    if (::ftruncate(c.fd, pos) != 0) return false;
  } else if (c.last == LastOp::Read) {
    ::fseeko(c.f, 0, SEEK_CUR);  // a stream that cannot seek has nothing to discard
  }
  c.last = LastOp::Write;
  return true;
}

void prepare_read(Conn& c) {
  if (c.preconnected && c.f == stdin) {
    // A prompt or any other console output must be visible before the read.
    std::fflush(stdout);
    std::fflush(stderr);
  }
  if (c.last == LastOp::Write) std::fflush(c.f);
  c.last = LastOp::Read;
}

// The connection for a formatted or unformatted sequential transfer.
int sequential(int64_t unit, Form form, bool writing, Conn*& out) {
  Conn* c = find(unit);
  if (c == nullptr) return kNotConnected;
  if (c->access != Access::Sequential || c->form != form || c->f == nullptr) return kError;
  if (writing ? !c->can_write : !c->can_read) return kError;
  out = c;
  return 0;
}

int put_bytes(Conn& c, const char* p, int64_t n, bool line_end) {
  if (!prepare_write(c)) return kError;
  if (n > 0 && std::fwrite(p, 1, static_cast<size_t>(n), c.f) != static_cast<size_t>(n))
    return kError;
  if (line_end) {
    if (std::putc('\n', c.f) == EOF) return kError;
    c.pending = false;
  } else if (n > 0) {
    c.pending = p[n - 1] != '\n';
  }
  return 0;
}

// A formatted file whose last write left its record open gets the line end.
int end_open_record(Conn& c) {
  if (!c.pending || c.preconnected || c.form != Form::Formatted || c.last != LastOp::Write)
    return 0;
  return put_bytes(c, "", 0, true);
}

// Disconnect one entry: flush, end an open record of a file, close, unlink.
int disconnect(Conn& c, bool remove) {
  int st = 0;
  if (c.preconnected) {
    if (c.f != nullptr && c.can_write && std::fflush(c.f) != 0) st = kError;
    return st;
  }
  if (c.f != nullptr) {
    st = end_open_record(c);
    if (std::fclose(c.f) != 0) st = kError;
  } else if (c.fd >= 0) {
    if (::close(c.fd) != 0) st = kError;
  }
  c.f = nullptr;
  c.fd = -1;
  if (remove && !c.path.empty() && ::unlink(c.path.c_str()) != 0) st = kError;
  return st;
}

// Remove the entry of `unit`; a standard unit gets its stream back.
void drop(int64_t unit) {
  UnitTable& t = table();
  if (const int k = standard_index(unit); k >= 0) {
    t.standard[k] = standard_stream(unit);
    return;
  }
  for (size_t i = 0; i < t.files.size(); ++i) {
    if (t.files[i].unit != unit) continue;
    if (i + 1 != t.files.size()) t.files[i] = std::move(t.files.back());
    t.files.pop_back();
    return;
  }
}

// An anonymous file in $TMPDIR (or /tmp), gone as soon as it is closed.
int open_scratch() {
  const char* dir = std::getenv("TMPDIR");
  std::string base = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  int fd = ::open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string templ = base + "/qorXXXXXX";
  fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(templ.c_str());
  return fd;
}

// After an append open of a formatted file: a last line without its LF gets one.
bool end_last_line(Conn& c) {
  struct stat st;
  if (::fstat(c.fd, &st) != 0) return false;
  if (st.st_size == 0) return true;
  unsigned char last = 0;
  if (read_all(c.fd, &last, 1, st.st_size - 1) != 1) return false;
  if (last == '\n') return true;
  if (!c.can_write) return true;
  const unsigned char lf = '\n';
  return write_all(c.fd, &lf, 1, st.st_size);
}

// The absolute form of a mapped path, "." and ".." resolved, symbolic links
// followed; "" when it cannot be formed.
std::string absolute_path(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  return ec ? std::string() : p.string();
}

// Open the file of `spec` on `unit`, which holds no connection but possibly
// its standard stream; `path` is the mapped name ("" for a scratch file).
int open_file(int64_t unit, const OpenSpec& spec, std::string path) {
  Conn c;
  c.unit = unit;
  c.given.assign(spec.name);
  c.path = std::move(path);
  c.access = spec.access;
  c.form = (spec.access == Access::Direct) ? Form::Unformatted : spec.form;
  if (spec.access == Access::Direct) {
    if (spec.recl < 1 || spec.recl > (int64_t{1} << 40)) return kError;
    c.recl_bytes = spec.recl * 4;
  }

  int fd = -1;
  if (spec.status == Status::Scratch) {
    fd = open_scratch();
    if (fd < 0) return kError;
  } else {
    struct stat st;
    const bool there = ::stat(c.path.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) return kError;
    if (spec.status == Status::Old && !(there && S_ISREG(st.st_mode))) return kError;

    int flags = O_CLOEXEC | (spec.readonly ? O_RDONLY : O_RDWR);
    if (spec.status != Status::Old) flags |= O_CREAT;
    // Should the name have become a named pipe since the look above, the
    // open does not wait for a writer; the test after it refuses it.
    if (spec.status == Status::Old) flags |= O_NONBLOCK;
    if (spec.status == Status::Replace && !spec.readonly) flags |= O_TRUNC;
    fd = ::open(c.path.c_str(), flags, 0666);
    if (fd < 0 && there && !spec.readonly && spec.status != Status::Replace &&
        (errno == EACCES || errno == EROFS || errno == EPERM)) {
      fd = ::open(c.path.c_str(), O_RDONLY | O_CLOEXEC);
      c.can_write = false;
    }
    if (fd < 0) return kError;
  }
  if (spec.readonly) c.can_write = false;

  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
      (spec.status == Status::Old && !S_ISREG(st.st_mode))) {
    ::close(fd);
    return kError;
  }
  if (spec.status == Status::Old) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl == -1 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == -1) {
      ::close(fd);
      return kError;
    }
  }
  c.regular = S_ISREG(st.st_mode);
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  c.fd = fd;

  if (c.access == Access::Sequential) {
    if (spec.append && c.form == Form::Formatted && c.regular && !end_last_line(c)) {
      ::close(fd);
      return kError;
    }
    c.f = ::fdopen(fd, c.can_write ? "r+" : "r");
    if (c.f == nullptr) {
      ::close(fd);
      return kError;
    }
    std::setvbuf(c.f, nullptr, _IOFBF, 1 << 16);
    if (spec.append && ::fseeko(c.f, 0, SEEK_END) != 0) {
      std::fclose(c.f);
      return kError;
    }
  }

  if (Conn* standard = find(unit)) {
    *standard = std::move(c);
  } else {
    table().files.push_back(std::move(c));
  }
  return 0;
}

}  // namespace

UnitTable::UnitTable() noexcept {
  for (int k = 0; k < 3; ++k) standard[k] = standard_stream(kStandardUnits[k]);
}

// ---- open, close, inquire ------------------------------------------------

int open(int64_t unit, const OpenSpec& spec) noexcept {
  if (unit <= 0) return kBadUnit;
  try {
    std::string path;
    if (spec.status != Status::Scratch) {
      path = map_path(spec.name);
      if (path.empty()) return kError;
      // A file that another unit holds is refused before this unit loses
      // its present connection.
      struct stat st;
      if (::stat(path.c_str(), &st) == 0 && unit_holding(st, unit) >= 0) return kInUse;
    }
    // A library file enters the register; its room is taken first, so an
    // open that succeeds is noted without allocating.
    std::string noted;
    auto& reg = table().library_files;
    if (spec.status != Status::Scratch && table().user_scopes == 0) {
      noted = absolute_path(path);
      if (std::find(reg.begin(), reg.end(), noted) != reg.end()) noted.clear();
      if (!noted.empty()) reg.reserve(reg.size() + 1);
    }
    table().files.reserve(table().files.size() + 1);  // the push of open_file cannot fail
    if (Conn* old = find(unit)) {
      disconnect(*old, false);  // the old connection goes whatever its close reports
      drop(unit);
    }
    const int st = open_file(unit, spec, std::move(path));
    if (st == 0 && !noted.empty()) {
      const Conn* c = find(unit);
      if (c != nullptr && c->regular) reg.push_back(std::move(noted));  // devices are no one's
    }
    return st;
  } catch (const std::bad_alloc&) {
    // Without memory nothing was connected: the open fails, and says why.
    report_boundary_failure("OPEN", true);
    return kError;
  } catch (...) {
    return kError;
  }
}

int close(int64_t unit, bool remove) noexcept {
  Conn* c = find(unit);
  if (c == nullptr) return 0;
  int st = disconnect(*c, remove);
  if (!c->preconnected) drop(unit);
  return st;
}

bool is_open(int64_t unit) noexcept { return find(unit) != nullptr; }

bool is_regular(int64_t unit) noexcept {
  const Conn* c = find(unit);
  return c != nullptr && c->regular;
}

bool library_file(std::string_view name) {
  const std::string m = map_path(name);
  if (m.empty()) return false;
  const std::string p = absolute_path(m);
  const auto& reg = table().library_files;
  return !p.empty() && std::find(reg.begin(), reg.end(), p) != reg.end();
}

UserFiles::UserFiles() noexcept { ++table().user_scopes; }
UserFiles::~UserFiles() { --table().user_scopes; }

bool file_exists(std::string_view name) {
  const std::string p = map_path(name);
  struct stat st;
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t unit_of_file(std::string_view name) {
  const std::string p = map_path(name);
  struct stat st;
  if (p.empty() || ::stat(p.c_str(), &st) != 0) return -1;
  return unit_holding(st, 0);
}

namespace {
std::string access_word(const Conn* c) {
  if (c == nullptr) return "UNDEFINED";
  return c->access == Access::Direct ? "DIRECT" : "SEQUENTIAL";
}
std::string form_word(const Conn* c) {
  if (c == nullptr) return "UNDEFINED";
  return c->form == Form::Unformatted ? "UNFORMATTED" : "FORMATTED";
}
}  // namespace

std::string access_of_unit(int64_t unit) { return access_word(find(unit)); }
std::string form_of_unit(int64_t unit) { return form_word(find(unit)); }
std::string access_of_file(std::string_view name) { return access_word(find(unit_of_file(name))); }
std::string form_of_file(std::string_view name) { return form_word(find(unit_of_file(name))); }

std::string path_of_unit(int64_t unit) {
  const Conn* c = find(unit);
  return c == nullptr ? std::string() : c->path;
}

// ---- formatted records ---------------------------------------------------

int write_record(int64_t unit, CText record) noexcept {
  Conn* c = nullptr;
  if (int st = sequential(unit, Form::Formatted, true, c)) return st;
  return put_bytes(*c, record.data(), record.len(), true);
}

int write_partial(int64_t unit, CText text) noexcept {
  Conn* c = nullptr;
  if (int st = sequential(unit, Form::Formatted, true, c)) return st;
  return put_bytes(*c, text.data(), text.len(), false);
}

namespace {
// One record into the line buffer of the platform state: its bytes without
// LF and CR.
int get_line(int64_t unit, int64_t& len) {
  Conn* c = nullptr;
  if (int st = sequential(unit, Form::Formatted, false, c)) return st;
  prepare_read(*c);
  LineBuffer& b = platform::state().line;
  errno = 0;
  ssize_t n = ::getline(&b.data, &b.cap, c->f);
  if (n < 0) {
    const bool error = std::ferror(c->f) != 0 || errno == ENOMEM;
    std::clearerr(c->f);
    return error ? kError : kEof;
  }
  if (n > 0 && b.data[n - 1] == '\n') --n;
  if (n > 0 && b.data[n - 1] == '\r') --n;
  len = n;
  return 0;
}
}  // namespace

int read_record(int64_t unit, Text field, int64_t* got) noexcept {
  int64_t n = 0;
  int st = get_line(unit, n);
  if (got != nullptr) *got = n;
  if (st == 0) field.assign(CText(platform::state().line.data, n));
  return st;
}

int read_line(int64_t unit, std::string& line) noexcept {
  int64_t n = 0;
  int st = get_line(unit, n);
  if (st != 0) return st;
  try {
    line.assign(platform::state().line.data, static_cast<size_t>(n));
  } catch (...) {
    return kError;
  }
  return 0;
}

int rewind(int64_t unit) noexcept {
  Conn* c = find(unit);
  if (c == nullptr) return kNotConnected;
  if (c->f == nullptr) return 0;  // direct access has no position
  if (end_open_record(*c) != 0) return kError;
  if (::fseeko(c->f, 0, SEEK_SET) != 0) return kError;  // flushes what was written
  std::clearerr(c->f);
  c->last = LastOp::None;
  return 0;
}

// ---- unformatted sequential ----------------------------------------------

namespace {
constexpr int64_t kMaxRecord = 0x7fffffff;

void put_u32le(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get_u32le(const unsigned char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

// The next record's byte count; kEof when the file ends before it.
int read_marker(FILE* f, int64_t& len) {
  unsigned char m[4];
  size_t k = std::fread(m, 1, 4, f);
  if (k == 0 && !std::ferror(f)) {
    std::clearerr(f);
    return kEof;
  }
  if (k != 4) {
    std::clearerr(f);
    return kError;
  }
  len = get_u32le(m);
  return len > kMaxRecord ? kError : 0;
}

// Skip `n` bytes of a record.
bool skip_bytes(FILE* f, int64_t n) {
  if (n <= 0) return true;
  if (::fseeko(f, static_cast<off_t>(n), SEEK_CUR) == 0) return true;
  unsigned char buf[4096];
  while (n > 0) {
    size_t k = std::fread(buf, 1, static_cast<size_t>(std::min<int64_t>(n, sizeof buf)), f);
    if (k == 0) return false;
    n -= static_cast<int64_t>(k);
  }
  return true;
}

// Bytes of a regular file after its position, or -1 when the stream has no
// known size (a pipe, a terminal).
int64_t bytes_left(FILE* f) {
  struct stat st;
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const off_t at = ::ftello(f);
  if (at < 0) return -1;
  return st.st_size > at ? static_cast<int64_t>(st.st_size - at) : 0;
}

// Read a whole record: the leading count, `store(len)` gives where the first
// min(len, cap) bytes go, the rest is skipped, then the trailing count.  A
// count that the rest of the file cannot hold (with the trailing count) is
// refused before anything is stored or allocated.
template <class Store>
int read_framed(int64_t unit, int64_t cap, int64_t* got, Store store) {
  Conn* c = nullptr;
  if (int st = sequential(unit, Form::Unformatted, false, c)) return st;
  prepare_read(*c);
  int64_t len = 0;
  if (int st = read_marker(c->f, len)) return st;
  if (const int64_t left = bytes_left(c->f); left >= 0 && len > left - 4) return kError;
  if (got != nullptr) *got = len;
  unsigned char* dst = store(len);
  if (dst == nullptr && len > 0 && cap > 0) return kError;
  const int64_t keep = std::min(len, cap);
  if (keep > 0 &&
      std::fread(dst, 1, static_cast<size_t>(keep), c->f) != static_cast<size_t>(keep)) {
    std::clearerr(c->f);
    return kError;
  }
  if (!skip_bytes(c->f, len - keep)) {
    std::clearerr(c->f);
    return kError;
  }
  int64_t tail = 0;
  if (read_marker(c->f, tail) != 0 || tail != len) return kError;
  return 0;
}
}  // namespace

int write_unformatted(int64_t unit, const void* bytes, int64_t n) noexcept {
  Conn* c = nullptr;
  if (int st = sequential(unit, Form::Unformatted, true, c)) return st;
  if (n < 0 || n > kMaxRecord || (n > 0 && bytes == nullptr)) return kError;
  if (!prepare_write(*c)) return kError;
  unsigned char m[4];
  put_u32le(m, static_cast<uint32_t>(n));
  if (std::fwrite(m, 1, 4, c->f) != 4) return kError;
  if (n > 0 && std::fwrite(bytes, 1, static_cast<size_t>(n), c->f) != static_cast<size_t>(n))
    return kError;
  if (std::fwrite(m, 1, 4, c->f) != 4) return kError;
  return 0;
}

int read_unformatted(int64_t unit, void* bytes, int64_t cap, int64_t* got) noexcept {
  if (cap < 0) cap = 0;
  if (cap > 0 && bytes == nullptr) return kError;
  return read_framed(unit, cap, got, [&](int64_t) { return static_cast<unsigned char*>(bytes); });
}

int read_unformatted(int64_t unit, std::vector<unsigned char>& record) noexcept {
  bool fail = false;
  int st = read_framed(unit, kMaxRecord, nullptr, [&](int64_t len) -> unsigned char* {
    try {
      record.resize(static_cast<size_t>(len));
    } catch (...) {
      fail = true;
      return nullptr;
    }
    return record.data();
  });
  return fail ? kError : st;
}

// ---- direct access -------------------------------------------------------

namespace {
int direct(int64_t unit, int64_t k, int64_t n, bool writing, Conn*& out) {
  Conn* c = find(unit);
  if (c == nullptr) return kNotConnected;
  if (c->access != Access::Direct || c->fd < 0) return kError;
  if (writing ? !c->can_write : !c->can_read) return kError;
  if (k < 1 || n < 0 || k > (int64_t{1} << 62) / c->recl_bytes) return kError;
  out = c;
  return 0;
}
}  // namespace

int write_direct(int64_t unit, int64_t k, const void* bytes, int64_t n) noexcept {
  Conn* c = nullptr;
  if (int st = direct(unit, k, n, true, c)) return st;
  if (n > c->recl_bytes || (n > 0 && bytes == nullptr)) return kError;
  off_t at = static_cast<off_t>((k - 1) * c->recl_bytes);
  if (!write_all(c->fd, static_cast<const unsigned char*>(bytes), static_cast<size_t>(n), at))
    return kError;
  static const unsigned char zeros[4096] = {};
  for (int64_t done = n; done < c->recl_bytes;) {
    int64_t m = std::min<int64_t>(c->recl_bytes - done, sizeof zeros);
    if (!write_all(c->fd, zeros, static_cast<size_t>(m), at + static_cast<off_t>(done)))
      return kError;
    done += m;
  }
  return 0;
}

int read_direct(int64_t unit, int64_t k, void* bytes, int64_t n) noexcept {
  Conn* c = nullptr;
  if (int st = direct(unit, k, n, false, c)) return st;
  if (n > 0 && bytes == nullptr) return kError;
  off_t at = static_cast<off_t>((k - 1) * c->recl_bytes);
  ssize_t got = read_all(c->fd, static_cast<unsigned char*>(bytes), static_cast<size_t>(n), at);
  if (got < 0) return kError;
  return got == static_cast<ssize_t>(n) ? 0 : kEof;
}

// ---- flush and stop ------------------------------------------------------

int flush(int64_t unit) noexcept {
  Conn* c = find(unit);
  if (c == nullptr || c->f == nullptr || !c->can_write) return 0;
  return std::fflush(c->f) == 0 ? 0 : kError;
}

void flush_all() noexcept {
  for_each_conn([](Conn& c) {
    if (c.f != nullptr && c.can_write) std::fflush(c.f);
  });
  std::fflush(stdout);
  std::fflush(stderr);
}

void close_all() noexcept {
  UnitTable& t = table();
  for_each_conn([](Conn& c) { disconnect(c, false); });
  for (int k = 0; k < 3; ++k) t.standard[k] = standard_stream(UnitTable::kStandardUnits[k]);
  std::vector<Conn>().swap(t.files);
  t.cache = 0;
  std::fflush(stdout);
  std::fflush(stderr);
}

void fatal_stop(int status) noexcept {
  // Exit handlers may still write: they find the standard streams only.
  close_all();
  std::exit(status >= 1 && status <= 255 ? status : 1);
}

}  // namespace qor::io
