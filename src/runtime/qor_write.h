// Library-side services of the message writers QOR_WRITE and QOR_WRITESZ
// (include/qor/messages.h has the routines a host sees).
#ifndef QOR_RUNTIME_QOR_WRITE_H
#define QOR_RUNTIME_QOR_WRITE_H

namespace qor::runtime {

// QOR_WRITESZ looks up the executive flag, the progress-line style, the
// platform code and the five channel units at its first call and keeps them
// for the process.  Forgetting them makes its next call look them up again
// (for tests that change those words).
void forget_writesz_settings() noexcept;

}  // namespace qor::runtime

#endif
