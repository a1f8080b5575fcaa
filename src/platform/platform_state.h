// The state the platform layer keeps between calls, in one place: the unit
// table of the numbered-unit run time and the line buffer of its formatted
// reads, the work pool behind QANT_PLEX, the history capture, the interrupt
// sources, the unit-of-measure table, the controls of the dependency
// analysis and the sparse LU's memo of the KEEP words last checked, its
// memo of the block orders and its work arrays.  The services that use it are units.cpp, zvk_malloc.cpp,
// zvkhis_write.cpp, zvksignal_ctrlc_pressed_f.cpp,
// zvkuom_inq_info_4a4.cpp and zvanalyzeqn_rows_cols.cpp.
//
// Lifetime.  The state is built at its first use (building it takes no
// memory from the heap, so it cannot fail) and is never destroyed: a unit can
// be written from a static destructor or an exit handler in any order, and
// finds the table intact.  At the end of the process (std::atexit, from the
// first use on) every unit the library opened is closed, its records
// flushed and an open last record given its line end; the standard units
// stay on their streams, and a file unit written after that finds nothing
// connected.  A fatal stop (io::fatal_stop) closes every unit the same way
// before the process ends.
//
// reset_state() takes the whole state back to how the process starts
// (tests).
#ifndef QOR_PLATFORM_PLATFORM_STATE_H
#define QOR_PLATFORM_PLATFORM_STATE_H

#include <sys/types.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ftext.h"
#include "platform/sparse/sparse_state.h"
#include "platform/units.h"
#include "platform/zvanalyzeqn.h"

namespace qor::io {

enum class LastOp { None, Read, Write };

// One connection of a unit.
struct Conn {
  int64_t unit = 0;
  FILE* f = nullptr;  // sequential: the stream
  int fd = -1;        // the descriptor (of f, or of a direct-access file)
  std::string given;  // the name as the library gave it
  std::string path;   // the mapped path ("" for a stream or a scratch file)
  Form form = Form::Formatted;
  Access access = Access::Sequential;
  int64_t recl_bytes = 0;
  bool preconnected = false;  // one of the three standard streams
  bool can_read = true;
  bool can_write = true;
  bool regular = false;  // a regular file: may be cut, compared by inode
  bool pending = false;  // a formatted record left open by write_partial
  LastOp last = LastOp::None;
  dev_t dev = 0;
  ino_t ino = 0;
};

// The unit table.  The three standard units have fixed places, holding their
// stream or a file opened on them; every other connected unit is an entry of
// `files`, searched from the last one found.
struct UnitTable {
  static constexpr int64_t kStandardUnits[3] = {kConsoleUnit, kLastResortUnit, kInputUnit};
  UnitTable() noexcept;
  Conn standard[3];
  std::vector<Conn> files;
  size_t cache = 0;  // index in `files` of the last unit found
  // The register of library files: every regular file opened by name
  // outside a UserFiles scope, by its absolute path without "." and ".."
  // (an inode may be reused once the file is gone, a path names the file
  // the library would use again).
  std::vector<std::string> library_files;
  int user_scopes = 0;  // UserFiles scopes alive
};

// The record buffer of the formatted reads, grown by getline (malloc).
struct LineBuffer {
  char* data = nullptr;
  size_t cap = 0;
};

}  // namespace qor::io

namespace qor::host {

// The work pool: one growable store of 8-byte words, QANT_PLEX.BASE, cut
// into extents free or handed out.  Both maps hold the same node type, so a
// block moves between them without memory.
enum class WordKind { Integer, Real };
struct PoolExtent {
  int64_t words = 0;
  WordKind kind = WordKind::Integer;  // of a block handed out
};
struct Pool {
  std::unique_ptr<std::byte[]> store;  // backing of QANT_PLEX.BASE
  int64_t words = 0;                   // words in store
  std::map<int64_t, PoolExtent> free;  // offset -> each free extent
  std::map<int64_t, PoolExtent> used;  // offset -> each block handed out
};

// The interrupt sources of ZVKSIGNAL_CTRLC_PRESSED_F.  The signal handler
// touches `pending` alone (a lock-free atomic).
struct Interrupts {
  std::atomic<bool> pending{false};
  bool installed = false;
  void (*previous)(int) = SIG_DFL;  // the handler before ours
  std::vector<int64_t> scripted;    // codes a test pushed, handed out from `next`
  size_t next = 0;
};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");

// One conversion of the unit-of-measure table: value * factor + offset.
struct Conversion {
  double factor = 1.0;
  double offset = 0.0;
  FixedText<32> label;  // four 8-byte text words
};
using UomTable = std::map<std::pair<int64_t, int64_t>, Conversion>;  // (quantity, unit)

// The pivot rule and the fill budget of the dependency analysis (tests).
struct AnalysisControls {
  int64_t complete_limit = kCompletePivotLimit;
  int64_t fill_budget = 0;  // entries; 0: the default rule
};

}  // namespace qor::host

namespace qor::platform {

struct PlatformState {
  io::UnitTable units;
  io::LineBuffer line;
  host::Pool pool;
  std::string* history = nullptr;  // ZVKHIS_WRITE's capture (tests), or null for the console
  host::Interrupts interrupts;
  host::UomTable uom;
  host::AnalysisControls analysis;
  sparse::SparseState sparse;  // the sparse LU's memos (KEEP, block orders), work arrays, held factors
};

PlatformState& state() noexcept;

// Back to the state at the start of the process: every unit the library
// opened closed (the standard units on their streams), the line buffer, the
// pool (QANT_PLEX empty) and the unit-of-measure table freed, no history
// capture, no interrupt pending or scripted and our handler removed, the
// analysis controls at their defaults, the sparse LU's memos, work
// arrays and held factors freed.
void reset_state() noexcept;

}  // namespace qor::platform

#endif
