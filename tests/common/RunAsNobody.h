#pragma once
// Root ignores file permissions, and CI runs as root. A test of an access
// error runs the operation in a forked child that has dropped to the
// unprivileged "nobody" user, and gets back the text the child reports.

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <functional>
#include <optional>
#include <string>

namespace test_support {

inline bool IsRoot() { return geteuid() == 0; }

// Runs `operation` as nobody when this process is root, else directly.
// Returns nothing when the child could not be started or drop its rights.
inline std::optional<std::string> RunAsNobody(const std::function<std::string()>& operation) {
  if (!IsRoot()) return operation();
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return std::nullopt;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;

  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    close(fds[0]);
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) _exit(2);
    std::string result;
    try {
      result = operation();
    } catch (...) {
      _exit(3);
    }
    const char* p = result.data();
    std::size_t left = result.size();
    while (left > 0) {
      const ssize_t n = write(fds[1], p, left);
      if (n <= 0) _exit(4);
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace test_support
