// A named pipe with no writer in place of a file, for the tests of the
// readers that must treat it as missing:
//
//   qor::test::NamedPipe pipe(dir + "/qor.ini");   // mkfifo; fails the test if it cannot
//   ... call the reader ...                        // at most kSeconds, or the process ends
//
// A reader that waits for a writer or for the end of its input would hang
// the test program: while the object lives, an alarm ends the process
// after kSeconds (a failed test).  The destructor disarms it and removes
// the pipe.
#ifndef QOR_TESTS_SUPPORT_NAMED_PIPE_H
#define QOR_TESTS_SUPPORT_NAMED_PIPE_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace qor::test {

class NamedPipe {
 public:
  static constexpr unsigned kSeconds = 20;

  explicit NamedPipe(std::string path) : path_(std::move(path)) {
    ::unlink(path_.c_str());
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    EXPECT_TRUE(made_) << "mkfifo " << path_;
    ::alarm(kSeconds);
  }
  ~NamedPipe() {
    ::alarm(0);
    if (made_) ::unlink(path_.c_str());
  }
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool made_ = false;
};

}  // namespace qor::test

#endif
