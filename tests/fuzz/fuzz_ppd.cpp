// Fuzz harness of the problem-parameter file: the input is prob.PPD, read by
// PPDFIL (MODE 1) in the positional form and then, from the start values
// again, in the keyword form.  Besides running clean under the sanitizers,
// each read closes its file, frees its scratch units and leaves every real
// option finite; when a positional read succeeds, the file written back from
// its words reads back to the same words (the reals to the two digits the
// file keeps).
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/data_blocks.h"
#include "fuzz/fuzz_support.h"
#include "qor/ppd.h"

namespace {

constexpr int64_t kVersionPositional = 1, kVersionKeyword = 2;

int64_t ppdfil(int64_t mode) {
  int64_t na = 10, nb = 5, ierr = 0;
  PPDFIL(&na, &nb, &mode, &ierr);
  return ierr;
}

// The words of the positional fields that a write and a read give back
// exactly (LPRINT goes through access codes and is not among them).
struct Exact {
  int64_t w[22];
  std::string titles;
  static Exact now() {
    return {{QORLUW.LICN, QORPM3.MAXIT, QORPM3.IPRINT, OPTQPC.ISAVE, OPTMOD.NJAC,
             OPTQPC.MATRIX1, QORQPP.MATRIX2, OPTSRM.ISTEP, QORPM3.NU1, QORPM3.NU2, OPTCRP.JSTEP,
             OPTCRP.CITR, OPTCNV.ICONV, OPTMOD.MODE, OPTRDF.IRDCAS, QORCAS.ICASE, QORCAS.JSAVE,
             QORQPP.JPRINT, OPTSCL.ISCFLG, QORCAS.JACSAV, OPTRPF.RPTFILE, OPTAPX.IELIM},
            std::string(OPTLBL.PPDTTL[0], sizeof OPTLBL.PPDTTL)};
  }
  bool operator==(const Exact& o) const {
    return std::memcmp(w, o.w, sizeof w) == 0 && titles == o.titles;
  }
};

// Each real as the file keeps it: two significant digits, and values near
// the bottom of the range possibly flushed to zero.
bool near(const std::array<double, 10>& a, const std::array<double, 10>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i]) < 1e-290 && std::fabs(b[i]) < 1e-290) continue;
    if (!(std::fabs(a[i] - b[i]) <= 0.051 * std::fabs(a[i]))) return false;
  }
  return true;
}

void positional(const uint8_t* data, size_t size) {
  qor_fuzz::reset_library();
  qor_fuzz::name_problem("prob");
  QORFVR.IPPDV = kVersionPositional;
  qor_fuzz::put_input("prob.PPD", data, size);
  const int64_t ierr = ppdfil(1);
  qor_fuzz::check_units_released("PPDFIL positional read");
  qor_fuzz::check_reals_finite("a positional read");
  if (ierr != 0) return;

  const std::array<double, 10> reals = qor_fuzz::option_reals();
  const Exact exact = Exact::now();
  qor_fuzz::require(ppdfil(0) == 0, "PPDFIL could not write back what it read");
  qor_fuzz::check_units_released("PPDFIL positional write");
  qor_fuzz::require(ppdfil(1) == 0, "a positional file written by PPDFIL does not read back");
  qor_fuzz::require(Exact::now() == exact, "a positional write and read changed a word");
  qor_fuzz::require(near(reals, qor_fuzz::option_reals()),
                    "a positional write and read changed a real beyond its two digits");
}

void keyword(const uint8_t* data, size_t size) {
  qor_fuzz::reset_library();
  qor_fuzz::name_problem("prob");
  QORFVR.IPPDV = kVersionKeyword;
  qor_fuzz::put_input("prob.PPD", data, size);
  ppdfil(1);
  qor_fuzz::check_units_released("PPDFIL keyword read");
  qor_fuzz::check_symbol_table("PPDFIL keyword read");
  qor_fuzz::check_reals_finite("a keyword read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  positional(data, size);
  keyword(data, size);
  return 0;
}
