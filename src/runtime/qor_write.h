// The implementation that the message writers QOR_WRITE and QOR_WRITESZ
// share (include/qor/messages.h has the routines a host sees).
#ifndef QOR_RUNTIME_QOR_WRITE_H
#define QOR_RUNTIME_QOR_WRITE_H

#include <cstdint>

#include "platform/ftext.h"
#include "platform/views.h"
#include "runtime/runtime_state.h"

namespace qor::runtime {

// The switches and channel units but SCR, as the integer symbols give them
// now.
WriterSettings look_up_writer_settings();

// Send the used lines of lines(1..n) to each channel of the list, columns up
// to `last` where a line's kind allows it, then free all n lines.  SCR is
// looked up here, at every call; the rest comes from `s`.
void write_lines(CText channels, const TextArray& lines, int64_t n, WriterSettings s,
                 int64_t last);

// Free lines(1..n): blank, with the free mark in column 1.
void free_lines(const TextArray& lines, int64_t n);

}  // namespace qor::runtime

#endif
