// QOR_PLTRPT: the template report of a problem.  So far the runner keeps
// its call contract only: it is handed the problem path and a copy of the
// report stage, writes nothing and leaves the stage as it came.
#include <cstdint>

#include "qor/reports.h"

extern "C" QOR_API void QOR_PLTRPT(const char* /*NAME*/,  // in: problem path
                                   int64_t* /*ISTAT*/,     // in/out: report stage
                                   int64_t /*NAME_len*/) noexcept {}
