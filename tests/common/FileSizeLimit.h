#pragma once
// A child process that may write no file larger than a given size, as under
// `ulimit -f`: a longer write fails (or, unless the child ignores SIGXFSZ,
// kills it).

#include <QProcess>

#include <functional>

#include <sys/resource.h>

namespace test_support {

// What the child runs before it starts: the limit set on itself.
inline std::function<void()> FileSizeLimit(rlim_t bytes) {
  return [bytes] {
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
}

inline void LimitFileSize(QProcess& process, rlim_t bytes) {
  process.setChildProcessModifier(FileSizeLimit(bytes));
}

}  // namespace test_support
