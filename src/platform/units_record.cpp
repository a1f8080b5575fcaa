// RecordBuilder and RecordReader: the payload of an unformatted record as
// 8-byte little-endian integers and reals and raw text bytes, whatever the
// byte order of the machine.
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/units.h"

namespace qor::io {
namespace {

constexpr bool kLittle = std::endian::native == std::endian::little;

[[maybe_unused]] void store_le(unsigned char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
[[maybe_unused]] uint64_t load_le(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

// Copy n 8-byte words between native and little-endian order.
template <class T>
void words_to_le(unsigned char* dst, const T* src, int64_t n) {
  if (n <= 0) return;
  if constexpr (kLittle) {
    std::memcpy(dst, src, static_cast<size_t>(n) * 8);
  } else {
    for (int64_t i = 0; i < n; ++i) store_le(dst + 8 * i, std::bit_cast<uint64_t>(src[i]));
  }
}
template <class T>
void words_from_le(T* dst, const unsigned char* src, int64_t n) {
  if (n <= 0) return;
  if constexpr (kLittle) {
    std::memcpy(dst, src, static_cast<size_t>(n) * 8);
  } else {
    for (int64_t i = 0; i < n; ++i) dst[i] = std::bit_cast<T>(load_le(src + 8 * i));
  }
}

}  // namespace

// ---- RecordBuilder -------------------------------------------------------

namespace {
// Room for n more bytes at the end of buf; null (and ok false) when none.
unsigned char* grow(std::vector<unsigned char>& buf, bool& ok, int64_t n) {
  if (!ok || n < 0 || static_cast<uint64_t>(n) > buf.max_size() - buf.size()) {
    ok = false;
    return nullptr;
  }
  try {
    size_t at = buf.size();
    buf.resize(at + static_cast<size_t>(n));
    return buf.data() + at;
  } catch (...) {
    ok = false;
    return nullptr;
  }
}
}  // namespace

RecordBuilder& RecordBuilder::i64s(const int64_t* v, int64_t n) noexcept {
  if ((n > 0 && v == nullptr) || n > INT64_MAX / 8) ok_ = false;
  if (unsigned char* p = grow(buf_, ok_, n > 0 ? 8 * n : 0)) words_to_le(p, v, n);
  return *this;
}

RecordBuilder& RecordBuilder::f64s(const double* v, int64_t n) noexcept {
  if ((n > 0 && v == nullptr) || n > INT64_MAX / 8) ok_ = false;
  if (unsigned char* p = grow(buf_, ok_, n > 0 ? 8 * n : 0)) words_to_le(p, v, n);
  return *this;
}

RecordBuilder& RecordBuilder::i64(int64_t v) noexcept { return i64s(&v, 1); }
RecordBuilder& RecordBuilder::f64(double v) noexcept { return f64s(&v, 1); }

RecordBuilder& RecordBuilder::bytes(const void* p, int64_t n) noexcept {
  if (n > 0 && p == nullptr) ok_ = false;
  if (unsigned char* d = grow(buf_, ok_, n > 0 ? n : 0))
    if (n > 0) std::memcpy(d, p, static_cast<size_t>(n));
  return *this;
}

RecordBuilder& RecordBuilder::text(CText t) noexcept { return bytes(t.data(), t.len()); }

RecordBuilder& RecordBuilder::zeros(int64_t n) noexcept {
  if (unsigned char* d = grow(buf_, ok_, n > 0 ? n : 0))
    if (n > 0) std::memset(d, 0, static_cast<size_t>(n));
  return *this;
}

int RecordBuilder::write(int64_t unit) const noexcept {
  if (!ok_) return kError;
  return write_unformatted(unit, buf_.data(), size());
}

// ---- RecordReader --------------------------------------------------------

int RecordReader::read(int64_t unit) noexcept {
  int st = read_unformatted(unit, own_);
  p_ = own_.data();
  n_ = st == 0 ? static_cast<int64_t>(own_.size()) : 0;
  pos_ = 0;
  return st;
}

bool RecordReader::i64s(int64_t* v, int64_t n) noexcept {
  if (n < 0 || n > remaining() / 8 || (n > 0 && v == nullptr)) return false;
  words_from_le(v, p_ + pos_, n);
  pos_ += 8 * n;
  return true;
}

bool RecordReader::f64s(double* v, int64_t n) noexcept {
  if (n < 0 || n > remaining() / 8 || (n > 0 && v == nullptr)) return false;
  words_from_le(v, p_ + pos_, n);
  pos_ += 8 * n;
  return true;
}

bool RecordReader::i64(int64_t& v) noexcept { return i64s(&v, 1); }
bool RecordReader::f64(double& v) noexcept { return f64s(&v, 1); }

bool RecordReader::bytes(void* p, int64_t n) noexcept {
  if (!take(n) || (n > 0 && p == nullptr)) return false;
  if (n > 0) std::memcpy(p, p_ + pos_, static_cast<size_t>(n));
  pos_ += n;
  return true;
}

bool RecordReader::text(Text t) noexcept { return bytes(t.data(), t.len()); }

bool RecordReader::skip(int64_t n) noexcept {
  if (!take(n)) return false;
  pos_ += n;
  return true;
}

}  // namespace qor::io
