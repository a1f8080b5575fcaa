// ZVK_IMALLOC, ZVK_DMALLOC, ZVK_IFREE, ZVK_DFREE: blocks of the work pool
// QANT_PLEX, one family over one pool (kept in the platform state).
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
//
// A request that cannot be served -- no memory for the store or for the
// bookkeeping, or a store that would pass its limit -- takes nothing, writes
// one line on unit 20 and returns -1, an offset no block has.  Returning a
// block needs no memory and cannot fail; an offset that is no block of the
// kind is reported on unit 20 and ignored.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <new>

#include "platform/boundary.h"
#include "platform/edit.h"
#include "platform/ftext.h"
#include "platform/host_services.h"
#include "platform/platform_state.h"
#include "platform/units.h"
#include "qor/hostutil.h"

namespace {

using qor::host::Pool;
using qor::host::PoolExtent;
using qor::host::WordKind;
using Extents = std::map<int64_t, PoolExtent>;

constexpr int64_t kWordBytes = 8;
constexpr int64_t kFirstWords = int64_t{1} << 16;  // 512 KiB at the first request
constexpr int64_t kMaxWords = std::numeric_limits<std::ptrdiff_t>::max() / kWordBytes / 2;
constexpr int64_t kNoBlock = -1;

Pool& pool() { return qor::platform::state().pool; }

const char* routine_name(WordKind kind, bool take) {
  if (take) return kind == WordKind::Integer ? "ZVK_IMALLOC" : "ZVK_DMALLOC";
  return kind == WordKind::Integer ? "ZVK_IFREE" : "ZVK_DFREE";
}

// One line on unit 20: the routine, the message and a number, composed in a
// fixed text so that it needs no memory.
void say(WordKind kind, bool take, qor::CText what, int64_t n, qor::CText rest) {
  qor::FixedText<120> line;
  qor::fmt::Line(line).a(routine_name(kind, take)).a(": ").a(what).i(n, 0).a(rest);
  qor::io::write_record(qor::io::kLastResortUnit, line.cview().trimmed());
  qor::io::flush(qor::io::kLastResortUnit);
}

// Return the extent in `node` (taken out of one of the maps) to the free
// list, merged with its neighbours.  Takes no memory.
void release_extent(Extents::node_type node) {
  Extents& free = pool().free;
  const int64_t off = node.key();
  int64_t len = node.mapped().words;
  auto next = free.lower_bound(off);
  if (next != free.end() && off + len == next->first) {
    len += next->second.words;
    next = free.erase(next);
  }
  if (next != free.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second.words == off) {
      prev->second.words += len;
      return;  // the node is freed on the way out
    }
  }
  node.mapped() = PoolExtent{len, WordKind::Integer};
  free.insert(std::move(node));
}

// Grow the store so that a free extent of `need` words exists; false (and
// the pool unchanged) when it cannot.  The store at least doubles, so a run
// of growing requests costs linear time.  Throws std::bad_alloc when the
// bookkeeping has no memory, also with the pool unchanged.
bool grow(int64_t need, WordKind kind) {
  Pool& p = pool();
  if (need > kMaxWords - p.words) {
    say(kind, true, "the work pool cannot grow by ", need, " words");
    return false;
  }
  const int64_t step = std::min(std::max({kFirstWords, p.words, need}), kMaxWords - p.words);
  const int64_t words = p.words + step;
  const auto bytes = static_cast<size_t>(words * kWordBytes);
  std::unique_ptr<std::byte[]> store(new (std::nothrow) std::byte[bytes]);
  if (!store) {
    say(kind, true, "no memory for a work pool of ", words, " words");
    return false;
  }
  // The new words as a free extent: merged into a free extent that ends at
  // the old end, or a node of their own made before anything changes.
  Extents& free = p.free;
  auto last = free.empty() ? free.end() : std::prev(free.end());
  if (last != free.end() && last->first + last->second.words == p.words)
    last->second.words += step;
  else
    free.emplace(p.words, PoolExtent{step, WordKind::Integer});
  if (p.words > 0)
    std::memcpy(store.get(), p.store.get(), static_cast<size_t>(p.words * kWordBytes));
  p.store = std::move(store);
  p.words = words;
  QANT_PLEX.BASE = p.store.get();
  QANT_PLEX.NWORDS = p.words;
  return true;
}

// First free extent of at least `words` words, or end.
Extents::iterator first_fit(int64_t words) {
  Extents& free = pool().free;
  for (auto it = free.begin(); it != free.end(); ++it)
    if (it->second.words >= words) return it;
  return free.end();
}

// The offset of a new block, or kNoBlock.  Whatever throws (the node of a
// free remainder) does so before the pool changes.
int64_t take(const int64_t* nwords, WordKind kind) {
  Pool& p = pool();
  const int64_t words = std::max<int64_t>(*nwords, 1);
  auto it = first_fit(words);
  if (it == p.free.end()) {
    if (!grow(words, kind)) return kNoBlock;
    it = first_fit(words);
  }
  const int64_t off = it->first;
  const int64_t rest = it->second.words - words;
  if (rest > 0) p.free.emplace(off + words, PoolExtent{rest, WordKind::Integer});
  Extents::node_type node = p.free.extract(it);
  node.mapped() = PoolExtent{words, kind};
  p.used.insert(std::move(node));

  // Start the words' lifetime as the block's kind, zeroed.
  std::byte* at = p.store.get() + off * kWordBytes;
  if (kind == WordKind::Integer)
    ::new (static_cast<void*>(at)) int64_t[static_cast<size_t>(words)]();
  else
    ::new (static_cast<void*>(at)) double[static_cast<size_t>(words)]();
  return off;
}

int64_t take_guarded(const char* routine, const int64_t* nwords, WordKind kind) {
  int64_t k = kNoBlock;
  qor::guard(routine, [&] { k = take(nwords, kind); }, [&] { k = kNoBlock; });
  return k;
}

void give_back(const int64_t* k, WordKind kind) {
  Extents& used = pool().used;
  const auto it = used.find(*k);
  if (it == used.end() || it->second.kind != kind) {
    say(kind, false, "no block of this kind at offset ", *k, "; nothing returned");
    return;
  }
  release_extent(used.extract(it));
}

}  // namespace

namespace qor::host {
int64_t plex_words_in_use() {
  int64_t n = 0;
  for (const auto& entry : pool().used) n += entry.second.words;
  return n;
}
}  // namespace qor::host

extern "C" QOR_API int64_t ZVK_IMALLOC(const int64_t* NWORDS) noexcept {
  return take_guarded("ZVK_IMALLOC", NWORDS, WordKind::Integer);
}

extern "C" QOR_API int64_t ZVK_DMALLOC(const int64_t* NWORDS) noexcept {
  return take_guarded("ZVK_DMALLOC", NWORDS, WordKind::Real);
}

extern "C" QOR_API void ZVK_IFREE(const int64_t* K) noexcept { give_back(K, WordKind::Integer); }

extern "C" QOR_API void ZVK_DFREE(const int64_t* K) noexcept { give_back(K, WordKind::Real); }
