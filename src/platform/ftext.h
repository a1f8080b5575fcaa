// Fixed-length texts as they cross the library's interface: a blank-padded
// character array with no terminator and a length passed beside it.
//
//   CText      read-only (pointer, length) view
//   Text       writable view; assignment pads with blanks or cuts
//   FixedText  an owning array of N characters, blank at construction
//
// Positions are 1-based as in the documentation of every routine; sub(i, j)
// is empty when j < i and is clamped to the view, so no slice ever reaches
// outside the array it views.
#ifndef QOR_PLATFORM_FTEXT_H
#define QOR_PLATFORM_FTEXT_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qor {

// Blank rules: most text routines treat every code up to 32 as blank; a few
// (and the number readers) look for the blank alone.
constexpr bool is_blank_le32(char c) { return static_cast<unsigned char>(c) <= 32; }
constexpr bool is_space(char c) { return c == ' '; }

class CText {
 public:
  constexpr CText() = default;
  constexpr CText(const char* p, int64_t n) : p_(p), n_(n < 0 ? 0 : n) {}
  CText(std::string_view s) : p_(s.data()), n_(static_cast<int64_t>(s.size())) {}
  CText(const char* z) : p_(z), n_(static_cast<int64_t>(std::strlen(z))) {}
  CText(const std::string& s) : p_(s.data()), n_(static_cast<int64_t>(s.size())) {}

  constexpr const char* data() const { return p_; }
  constexpr int64_t len() const { return n_; }
  constexpr bool empty() const { return n_ == 0; }

  // Character at 1-based position i; a position outside the text reads as a blank.
  constexpr char ch(int64_t i) const { return (i >= 1 && i <= n_) ? p_[i - 1] : ' '; }
  constexpr char operator()(int64_t i) const { return ch(i); }

  // Characters i..j (1-based, inclusive), clamped to the text.
  constexpr CText sub(int64_t i, int64_t j) const {
    i = std::max<int64_t>(i, 1);
    j = std::min<int64_t>(j, n_);
    if (j < i) return CText(p_ + (n_ > 0 ? n_ : 0), 0);
    return CText(p_ + (i - 1), j - i + 1);
  }
  constexpr CText from(int64_t i) const { return sub(i, n_); }

  std::string_view sv() const { return std::string_view(p_ ? p_ : "", static_cast<size_t>(n_)); }
  std::string str() const { return std::string(sv()); }

  // Last position holding a character other than the blank (0 when none).
  int64_t trimmed_len() const {
    int64_t k = n_;
    while (k > 0 && p_[k - 1] == ' ') --k;
    return k;
  }
  // The text without its trailing blanks.
  CText trimmed() const { return CText(p_, trimmed_len()); }

 private:
  const char* p_ = "";
  int64_t n_ = 0;
};

// Blank-padded comparison: the shorter side reads as if padded with blanks.
inline bool text_eq(CText a, CText b) {
  int64_t n = std::max(a.len(), b.len());
  for (int64_t i = 1; i <= n; ++i)
    if (a.ch(i) != b.ch(i)) return false;
  return true;
}

class Text {
 public:
  constexpr Text() = default;
  constexpr Text(char* p, int64_t n) : p_(p), n_(n < 0 ? 0 : n) {}
  constexpr Text(const Text&) = default;

  constexpr char* data() const { return p_; }
  constexpr int64_t len() const { return n_; }
  constexpr operator CText() const { return CText(p_, n_); }
  CText c() const { return CText(p_, n_); }

  constexpr char ch(int64_t i) const { return (i >= 1 && i <= n_) ? p_[i - 1] : ' '; }
  // Writable character at 1-based position i; the caller keeps i in 1..len().
  char& at(int64_t i) const { return p_[i - 1]; }
  // Store c at position i when i lies inside the text; outside it is dropped.
  void put(int64_t i, char c) const {
    if (i >= 1 && i <= n_) p_[i - 1] = c;
  }

  constexpr Text sub(int64_t i, int64_t j) const {
    i = std::max<int64_t>(i, 1);
    j = std::min<int64_t>(j, n_);
    if (j < i) return Text(p_ + n_, 0);
    return Text(p_ + (i - 1), j - i + 1);
  }
  constexpr Text from(int64_t i) const { return sub(i, n_); }

  // Assignment with the fixed-length rule: cut a longer source, pad a shorter
  // one with blanks.  Overlapping source and target are allowed.  Note that
  // `a = b` between two Text views copies the characters, not the view; a
  // copy of the view itself is made by construction (Text a(b)).
  const Text& assign(CText s) const {
    int64_t k = std::min(n_, s.len());
    if (k > 0) std::memmove(p_, s.data(), static_cast<size_t>(k));
    if (n_ > k) std::memset(p_ + k, ' ', static_cast<size_t>(n_ - k));
    return *this;
  }
  const Text& operator=(CText s) const { return assign(s); }
  const Text& operator=(const Text& s) const { return assign(s.c()); }
  const Text& operator=(const char* z) const { return assign(CText(z)); }
  const Text& operator=(std::string_view s) const { return assign(CText(s)); }

  void fill(char c) const {
    if (n_ > 0) std::memset(p_, c, static_cast<size_t>(n_));
  }
  void blank() const { fill(' '); }

  std::string_view sv() const { return std::string_view(p_ ? p_ : "", static_cast<size_t>(n_)); }
  std::string str() const { return std::string(sv()); }
  int64_t trimmed_len() const { return c().trimmed_len(); }

 private:
  char* p_ = nullptr;
  int64_t n_ = 0;
};

// An owning fixed-length text of N characters (block members, working texts).
template <int64_t N>
struct FixedText {
  static_assert(N >= 0);
  char c[N > 0 ? N : 1];

  FixedText() { std::memset(c, ' ', sizeof c); }
  explicit FixedText(CText s) : FixedText() { view() = s; }

  static constexpr int64_t size() { return N; }
  Text view() { return Text(c, N); }
  CText cview() const { return CText(c, N); }
  operator Text() { return view(); }
  operator CText() const { return cview(); }

  FixedText& operator=(CText s) {
    view() = s;
    return *this;
  }
  char ch(int64_t i) const { return cview().ch(i); }
  char& at(int64_t i) { return c[i - 1]; }
  Text sub(int64_t i, int64_t j) { return view().sub(i, j); }
  CText sub(int64_t i, int64_t j) const { return cview().sub(i, j); }
  std::string str() const { return cview().str(); }
};

// A string literal with its own length, for passing text to an exported
// routine: lit("STATUS=OLD").data() and .len() replace a hand-counted 10.
template <size_t N>
constexpr CText lit(const char (&s)[N]) { return CText(s, static_cast<int64_t>(N - 1)); }

// A view of a block member declared as char[N].
template <size_t N>
inline Text text_of(char (&a)[N]) { return Text(a, static_cast<int64_t>(N)); }
template <size_t N>
inline CText ctext_of(const char (&a)[N]) { return CText(a, static_cast<int64_t>(N)); }

}  // namespace qor

#endif
