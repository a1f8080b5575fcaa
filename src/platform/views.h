// 1-based array views over arguments passed as the address of element 1.
//
//   Vec<T>    v(i)      element i, i = 1..n
//   Mat<T>    a(i, j)   column-major with leading dimension ld
//   TextArray t(i)      element i of an array of fixed-length texts
//
// A view is a handle: copying it copies the address, not the elements.  A
// read-only argument is viewed as Vec<const T> or Mat<const T> (CTextArray
// for texts), and a writable view converts to the read-only one, never the
// reverse.  Code indexes arguments only through these views, never with
// raw pointer arithmetic on documented positions.
#ifndef QOR_PLATFORM_VIEWS_H
#define QOR_PLATFORM_VIEWS_H

#include <cstdint>
#include <type_traits>

#include "platform/ftext.h"

namespace qor {

template <class T>
class Vec {
 public:
  constexpr Vec() = default;
  constexpr explicit Vec(T* first) : p_(first) {}
  // Vec<T> to Vec<const T>.
  template <class U>
    requires std::is_same_v<const U, T> && (!std::is_same_v<U, T>)
  constexpr Vec(Vec<U> v) : p_(v.data()) {}
  constexpr T& operator()(int64_t i) const { return p_[i - 1]; }
  constexpr T* ptr(int64_t i) const { return p_ + (i - 1); }  // address of element i
  constexpr T* data() const { return p_; }
  constexpr explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

template <class T>
class Mat {
 public:
  constexpr Mat() = default;
  constexpr Mat(T* first, int64_t ld) : p_(first), ld_(ld) {}
  // Mat<T> to Mat<const T>.
  template <class U>
    requires std::is_same_v<const U, T> && (!std::is_same_v<U, T>)
  constexpr Mat(Mat<U> m) : p_(m.data()), ld_(m.ld()) {}
  constexpr T& operator()(int64_t i, int64_t j) const { return p_[(i - 1) + (j - 1) * ld_]; }
  constexpr T* col(int64_t j) const { return p_ + (j - 1) * ld_; }
  constexpr int64_t ld() const { return ld_; }
  constexpr T* data() const { return p_; }

 private:
  T* p_ = nullptr;
  int64_t ld_ = 0;
};

// An array of texts of one length (one hidden length for the whole array).
class TextArray {
 public:
  constexpr TextArray() = default;
  constexpr TextArray(char* first, int64_t elen) : p_(first), elen_(elen < 0 ? 0 : elen) {}
  Text operator()(int64_t i) const { return Text(p_ + (i - 1) * elen_, elen_); }
  constexpr int64_t elen() const { return elen_; }
  constexpr char* data() const { return p_; }

 private:
  char* p_ = nullptr;
  int64_t elen_ = 0;
};

class CTextArray {
 public:
  constexpr CTextArray() = default;
  constexpr CTextArray(const char* first, int64_t elen) : p_(first), elen_(elen < 0 ? 0 : elen) {}
  constexpr CTextArray(TextArray t) : p_(t.data()), elen_(t.elen()) {}
  CText operator()(int64_t i) const { return CText(p_ + (i - 1) * elen_, elen_); }
  constexpr int64_t elen() const { return elen_; }

 private:
  const char* p_ = nullptr;
  int64_t elen_ = 0;
};

// Logical words cross the interface as int64 -1/0 and are tested on bit 0.
constexpr bool is_true(int64_t v) { return (v & 1) != 0; }
constexpr int64_t logical(bool b) { return b ? -1 : 0; }

}  // namespace qor

#endif
