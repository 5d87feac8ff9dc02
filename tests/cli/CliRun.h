#pragma once
// tovrell-cli run as a separate program, as a script runs it.

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

struct CliRun {
  int exitCode = -1;
  QByteArray out, err;
};

// `inChild` runs in the tool's process before it starts (to set its limits).
inline CliRun RunCli(const QStringList& args, const std::function<void()>& inChild = {}) {
  QProcess process;
  if (inChild) process.setChildProcessModifier(inChild);
  process.start(QStringLiteral(TOVRELL_CLI), args);
  EXPECT_TRUE(process.waitForFinished(300000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput(), process.readAllStandardError()};
}
