#pragma once
// Root ignores file permissions, and CI runs as root. A test of an access
// error runs the operation in a forked child that has dropped to the
// unprivileged "nobody" user, and gets back the text the child reports.

#include "ChildProcess.h"

#include <pwd.h>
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

  return RunInChild(
      [uid, gid] {
        return setgroups(0, nullptr) == 0 && setresgid(gid, gid, gid) == 0 && setresuid(uid, uid, uid) == 0;
      },
      operation);
}

}  // namespace test_support
