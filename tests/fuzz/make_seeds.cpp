// Seeds of the fuzz corpora from the files the library writes itself: the
// positional problem-parameter file (defaults and a file of other values),
// the keyword problem-parameter template (a seed of every keyword reader),
// and LU decomposition data files of a few factorised bases (several
// blocks, a rank-deficient one, one large enough for the ordered engine).
//
//   make_seeds OUTDIR    writes OUTDIR/<harness>/<seed>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/data_blocks.h"
#include "fuzz/fuzz_support.h"
#include "qor/basis.h"
#include "qor/ppd.h"
#include "qor/sparse.h"

namespace {

namespace fs = std::filesystem;

fs::path out_dir;

void keep_as(const std::string& written, const std::string& harness, const std::string& seed) {
  const fs::path from = qor_fuzz::work_dir() + written;
  qor_fuzz::require(fs::exists(from), "the library did not write " + written);
  fs::create_directories(out_dir / harness);
  fs::copy_file(from, out_dir / harness / seed, fs::copy_options::overwrite_existing);
}

int64_t ppdfil(int64_t mode) {
  int64_t na = 10, nb = 5, ierr = 0;
  PPDFIL(&na, &nb, &mode, &ierr);
  return ierr;
}

void start(int64_t version) {
  qor_fuzz::reset_library();
  qor_fuzz::name_problem("seed");
  QORFVR.IPPDV = version;
  for (int i = 0; i < 5; ++i) {
    const std::string t = "Seed title " + std::to_string(i + 1);
    std::memcpy(OPTLBL.PPDTTL[i], t.data(), t.size());
  }
}

void problem_parameter_files() {
  start(1);
  QORLUW.LICN = 330;
  qor_fuzz::require(ppdfil(0) == 0, "positional write failed");
  keep_as("seed.PPD", "ppd", "positional_defaults.PPD");

  start(1);
  QORLUW.LICN = 4321;
  QORPM3.MAXIT = 77;
  OPTMOD.MODE = 2;
  QORCAS.ICASE = 3;
  QORCAS.JSAVE = 0;
  QORQPP.JPRINT = 1;
  OPTSCL.ISCFLG = 0;
  QORCAS.JACSAV = 1;
  OPTRPF.RPTFILE = 0;
  OPTQPC.LPRINT = 1;
  QORPM3.EPS = 1e-120;
  OPTDRP.XPRM = 2.5e-13;
  OPTCRP.JSTEP = -4;
  qor_fuzz::require(ppdfil(0) == 0, "positional write failed");
  keep_as("seed.PPD", "ppd", "positional_varied.PPD");

  start(2);
  qor_fuzz::require(ppdfil(0) == 0, "keyword template write failed");
  const std::string written = fs::exists(qor_fuzz::work_dir() + "seed.ppd") ? "seed.ppd"
                                                                            : "seed.PPD";
  keep_as(written, "ppd", "keyword_template.ppd");
  keep_as(written, "ini", "keyword_template.ini");
  keep_as(written, "keyword", "keyword_template.txt");
  keep_as(written, "symbols", "keyword_template.ini");
}

struct Basis {
  const char* name;
  int64_t n;
  std::vector<int64_t> row, col;  // 1-based triplets
};

// A basis analysed and factorised, then saved by LUDFIL as the library saves
// it after a factorisation: the LA its factors need, and a little more.
void save_basis(const Basis& b) {
  const int64_t n = b.n, ne = static_cast<int64_t>(b.row.size());
  int64_t la = 2 * ne + 3 * (n + 1) + n * n;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int64_t> irn(static_cast<size_t>(la)), jcn(static_cast<size_t>(la));
    std::vector<int64_t> keep(static_cast<size_t>(10 * n + 7)), iw(static_cast<size_t>(9 * n));
    std::vector<double> a(static_cast<size_t>(la)), w(static_cast<size_t>(4 * n));
    for (int64_t e = 0; e < ne; ++e) {
      irn[e] = b.row[e];
      jcn[e] = b.col[e];
      a[e] = b.row[e] == b.col[e] ? 4.0 : -1.0 + 0.125 * static_cast<double>(e % 5);
    }
    double cntl[10], rinfo[10] = {};
    int64_t icntl[20], info[20] = {};
    MA48ID(cntl, icntl);
    const int64_t job_a = 1;
    MA48ADI(&n, &n, &ne, &job_a, &la, a.data(), irn.data(), jcn.data(), keep.data(), cntl, icntl,
            iw.data(), info, rinfo);
    qor_fuzz::require(info[0] >= 0, std::string("analysis failed: ") + b.name);
    int64_t job_b = 1;
    MA48BDI(&n, &n, &ne, &job_b, &la, a.data(), irn.data(), jcn.data(), keep.data(), cntl, icntl,
            w.data(), iw.data(), info, rinfo);
    qor_fuzz::require(info[0] >= 0, std::string("factorisation failed: ") + b.name);
    if (pass == 0) {
      la = info[3] + 8;  // INFO(4): the LA the factors need
      continue;
    }
    qor_fuzz::reset_library();
    QORCAS.ICASE = 0;
    qor_fuzz::name_problem("seed");
    std::vector<int64_t> list(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) list[i] = i + 1;
    const int64_t lkeep = 10 * n + 7, mode = 1;
    int64_t lustat = 0;
    LUDFIL(&n, &lkeep, &la, irn.data(), keep.data(), list.data(), &mode, &lustat);
    qor_fuzz::require(lustat == 1, std::string("LU file not written: ") + b.name);
    keep_as("seed.plu", "ludfil", std::string(b.name) + ".plu");
  }
}

void lu_data_files() {
  save_basis({"four", 4, {1, 2, 3, 4, 1, 2, 4}, {1, 2, 3, 4, 3, 4, 1}});
  save_basis({"blocks", 6, {1, 2, 2, 3, 4, 5, 5, 6, 1, 3}, {1, 1, 2, 3, 4, 5, 6, 6, 5, 6}});
  save_basis({"deficient", 5, {1, 2, 3, 3, 4, 5}, {1, 2, 1, 2, 4, 4}});
  Basis tri{"tridiagonal64", 64, {}, {}};
  for (int64_t i = 1; i <= 64; ++i) {
    for (int64_t j = i - 1; j <= i + 1; ++j) {
      if (j < 1 || j > 64) continue;
      tri.row.push_back(i);
      tri.col.push_back(j);
    }
  }
  tri.row.push_back(1);  // a corner entry, so that the block does not split
  tri.col.push_back(64);
  save_basis(tri);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUTDIR\n");
    return 2;
  }
  out_dir = argv[1];
  problem_parameter_files();
  lu_data_files();
  return 0;
}
