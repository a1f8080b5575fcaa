// Fuzz harness of the settings file: the input is qor.ini, read by
// QOR_INIFIL in mode 2 from the start values.  Besides running clean under
// the sanitizers, a read closes its file, leaves the symbol table well
// formed and the real options finite, reports the close status 0, and gives
// the same options when it is repeated from the same start (nothing of one
// read leaks into the next).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qor_fuzz::put_input("qor.ini", data, size);
  qor_fuzz::reset_library();
  const int64_t ierr = qor_fuzz::read_settings_file();
  qor_fuzz::check_units_released("QOR_INIFIL");
  qor_fuzz::check_symbol_table("QOR_INIFIL");
  qor_fuzz::check_reals_finite("QOR_INIFIL");
  qor_fuzz::require(ierr == 0, "QOR_INIFIL reported a failed close of qor.ini");
  static std::string first, again;
  qor_fuzz::option_state(first);

  qor_fuzz::reset_library();
  qor_fuzz::read_settings_file();
  qor_fuzz::option_state(again);
  qor_fuzz::require(again == first,
                    "reading qor.ini twice from the same start gave different options");
  return 0;
}
