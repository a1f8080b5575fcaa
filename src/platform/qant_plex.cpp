// ZVK_IMALLOC, ZVK_DMALLOC, ZVK_IFREE, ZVK_DFREE: blocks of the work pool
// QANT_PLEX.
//
// The pool is one growable store of 8-byte words.  A request takes the first
// free extent that holds it (first fit), and a returned block merges with
// free neighbours, so the pool does not fragment under the take-two,
// return-two pattern of its users.  When no extent fits, the store grows (at
// least doubling) and the words in use move with it: QANT_PLEX.BASE is
// updated, which is why users form addresses only after their last request.
// Each block holds words of one kind, integer or real, created as such; a
// block is returned by the routine of its own kind.  Block sizes below one
// word are served as one word so that every block has its own offset.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "platform/ftext.h"
#include "platform/hostutil.h"
#include "platform/units.h"
#include "qor/hostutil.h"

extern "C" {
QOR_API QANT_PLEX_block QANT_PLEX = {nullptr, 0};
}

namespace {

enum class Kind { Integer, Real };

struct Block {
  int64_t words;
  Kind kind;
};

constexpr int64_t kWordBytes = 8;
constexpr int64_t kFirstWords = int64_t{1} << 16;  // 512 KiB at the first request
constexpr int64_t kMaxWords = std::numeric_limits<std::ptrdiff_t>::max() / kWordBytes / 2;

std::unique_ptr<std::byte[]> g_store;   // backing of QANT_PLEX.BASE
int64_t g_words = 0;                    // words in g_store
std::map<int64_t, int64_t> g_free;      // offset -> length of each free extent
std::map<int64_t, Block> g_used;        // offset -> block handed out

const char* routine_name(Kind kind, bool take) {
  if (take) return kind == Kind::Integer ? "ZVK_IMALLOC" : "ZVK_DMALLOC";
  return kind == Kind::Integer ? "ZVK_IFREE" : "ZVK_DFREE";
}

void say(const std::string& line) {
  qor::io::write_record(qor::io::kLastResortUnit, qor::CText(line));
  qor::io::flush(qor::io::kLastResortUnit);
}

// Return the extent [off, off+len) to the free list, merged with neighbours.
void release_extent(int64_t off, int64_t len) {
  auto next = g_free.lower_bound(off);
  if (next != g_free.end() && off + len == next->first) {
    len += next->second;
    next = g_free.erase(next);
  }
  if (next != g_free.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == off) {
      prev->second += len;
      return;
    }
  }
  g_free.emplace(off, len);
}

// Grow the store so that a free extent of `need` words exists.  The store
// at least doubles, so a run of growing requests costs linear time.
void grow(int64_t need, Kind kind) {
  if (need > kMaxWords - g_words) {
    say(std::string(routine_name(kind, true)) + ": the work pool cannot grow by " +
        std::to_string(need) + " words");
    qor::io::fatal_stop();
  }
  const int64_t step = std::min(std::max({kFirstWords, g_words, need}), kMaxWords - g_words);
  const int64_t words = g_words + step;
  const auto bytes = static_cast<size_t>(words * kWordBytes);
  std::unique_ptr<std::byte[]> store(new (std::nothrow) std::byte[bytes]);
  if (!store) {
    say(std::string(routine_name(kind, true)) + ": no memory for a work pool of " +
        std::to_string(words) + " words");
    qor::io::fatal_stop();
  }
  if (g_words > 0)
    std::memcpy(store.get(), g_store.get(), static_cast<size_t>(g_words * kWordBytes));
  const int64_t old_words = g_words;
  g_store = std::move(store);
  g_words = words;
  QANT_PLEX.BASE = g_store.get();
  QANT_PLEX.NWORDS = g_words;
  release_extent(old_words, words - old_words);
}

// First free extent of at least `words` words, or end.
std::map<int64_t, int64_t>::iterator first_fit(int64_t words) {
  for (auto it = g_free.begin(); it != g_free.end(); ++it)
    if (it->second >= words) return it;
  return g_free.end();
}

int64_t take(const int64_t* nwords, Kind kind) {
  const int64_t words = std::max<int64_t>(*nwords, 1);
  auto it = first_fit(words);
  if (it == g_free.end()) {
    grow(words, kind);
    it = first_fit(words);
  }
  const int64_t off = it->first;
  const int64_t rest = it->second - words;
  g_free.erase(it);
  if (rest > 0) g_free.emplace(off + words, rest);
  g_used.emplace(off, Block{words, kind});

  // Start the words' lifetime as the block's kind, zeroed.
  std::byte* at = g_store.get() + off * kWordBytes;
  if (kind == Kind::Integer)
    ::new (static_cast<void*>(at)) int64_t[static_cast<size_t>(words)]();
  else
    ::new (static_cast<void*>(at)) double[static_cast<size_t>(words)]();
  return off;
}

void give_back(const int64_t* k, Kind kind) {
  const auto it = g_used.find(*k);
  if (it == g_used.end() || it->second.kind != kind) {
    say(std::string(routine_name(kind, false)) + ": no block of this kind at offset " +
        std::to_string(*k) + "; nothing returned");
    return;
  }
  const int64_t words = it->second.words;
  g_used.erase(it);
  release_extent(*k, words);
}

}  // namespace

namespace qor::host {
int64_t plex_words_in_use() {
  int64_t n = 0;
  for (const auto& entry : g_used) n += entry.second.words;
  return n;
}
}  // namespace qor::host

extern "C" QOR_API int64_t ZVK_IMALLOC(const int64_t* NWORDS) noexcept {
  return take(NWORDS, Kind::Integer);
}

extern "C" QOR_API int64_t ZVK_DMALLOC(const int64_t* NWORDS) noexcept {
  return take(NWORDS, Kind::Real);
}

extern "C" QOR_API void ZVK_IFREE(const int64_t* K) noexcept { give_back(K, Kind::Integer); }

extern "C" QOR_API void ZVK_DFREE(const int64_t* K) noexcept { give_back(K, Kind::Real); }
