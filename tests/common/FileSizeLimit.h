#pragma once
// A child process that may write no file larger than a given size, as under
// `ulimit -f`: a longer write fails (or, unless the child ignores SIGXFSZ,
// kills it).

#include <QProcess>

#include <sys/resource.h>

namespace test_support {

inline void LimitFileSize(QProcess& process, rlim_t bytes) {
  process.setChildProcessModifier([bytes] {
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
}

}  // namespace test_support
