// What the fuzz harnesses share (those of the readers of outside files and
// that of the sparse LU entries): a private directory for the file under
// test, the library put back to its start values before each input, the
// checks every reader must pass after it, and the way a broken invariant is
// reported.
//
// Each harness (fuzz_<name>.cpp) defines LLVMFuzzerTestOneInput.  Under
// scripts/fuzz libFuzzer drives it; in the ordinary test build replay_main.cpp
// feeds it every file of its corpus and the matching reproducers.
#ifndef QOR_TESTS_FUZZ_FUZZ_SUPPORT_H
#define QOR_TESTS_FUZZ_FUZZ_SUPPORT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace qor_fuzz {

// The private directory of this process, with a trailing "/": made on first
// use (its name in lower case, as the LU data file expects of a problem
// path), removed at exit.
const std::string& work_dir();

// Write the input as the file `leaf` of the private directory.  With
// QF_KIND=fifo in the environment a named pipe with no writer takes the
// file's place instead (the bytes are not used): a reader must treat it as
// missing and end.
void put_input(const std::string& leaf, const uint8_t* data, size_t size);
// Whether put_input makes named pipes (QF_KIND=fifo).
bool inputs_are_pipes();

// The start values of every layer a reader touches, an empty per-case store,
// symbol table and title lines, the console and report channels on
// /dev/null, standard input at its end, outside the executive.
void reset_library();

// QOR_INIFIL in mode 2 on qor.ini of the private directory; the status it
// leaves.
int64_t read_settings_file();

// The current problem: the private directory + leaf, as the solve entry
// names it.
void name_problem(const std::string& leaf);

// A reader left nothing behind: the shared file unit is closed and every
// scratch unit of the pool is free again.
void check_units_released(const char* reader);

// The bytes of every option block, the per-case store and the symbol
// table into `bytes` (its storage reused from call to call): two reads that
// should agree compare these.
void option_state(std::string& bytes);

// The user-symbol table is well formed: its count within the table, each
// value's end at or after the one before and within the value store.
void check_symbol_table(const char* reader);

// The real options of the problem-parameter file in the order of its
// positional form (keywords set all of them too).
std::array<double, 10> option_reals();
// They are finite, as a reader that refuses other values leaves them from
// finite start values.
void check_reals_finite(const char* reader);

// A matrix of NE triplets (1-based rows and columns; row and col may hold
// more than NE words) for the residual checks of the LU harnesses.
struct Triplets {
  int64_t n = 0, ne = 0;
  std::vector<int64_t> row, col;
  std::vector<double> val;
  // y = A x, or A^T x with trans.
  std::vector<double> times(const std::vector<double>& x, bool trans) const;
  // The largest row sum of |A| or of |A^T|.
  double norm() const;
};
// The largest magnitude in v (0 when v is empty).
double max_abs(const std::vector<double>& v);

// A broken invariant: one line on standard error, then abort (a crash for
// libFuzzer, a failed test for the replay driver).
[[noreturn]] void fault(const std::string& what);
inline void require(bool ok, const std::string& what) {
  if (!ok) fault(what);
}

}  // namespace qor_fuzz

#endif
