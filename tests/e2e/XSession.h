#pragma once
// Driving the real program on the test X server: its display, the tools run
// against it (xdotool, import) and waiting for windows.

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

namespace e2e {

// The X server scripts/test starts for these tests; empty when there is none.
inline QString Display() { return qEnvironmentVariable("TOVRELL_TEST_DISPLAY"); }

inline QProcessEnvironment XEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), Display());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return env;
}

struct ToolResult {
  int exitCode = -1;  // -1 when it did not finish in time
  QString output;
  QString errors;
};

inline ToolResult RunTool(const QString& program, const QStringList& arguments, int timeoutMs = 20000) {
  QProcess process;
  process.setProcessEnvironment(XEnvironment());
  process.start(program, arguments);
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

// Runs a tool that must succeed and returns its standard output.
inline QString RunChecked(const QString& program, const QStringList& arguments, int timeoutMs = 20000) {
  const ToolResult result = RunTool(program, arguments, timeoutMs);
  EXPECT_EQ(result.exitCode, 0) << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                                << result.errors.toStdString();
  return result.output;
}

inline void Xdotool(const QStringList& arguments) { RunChecked(QStringLiteral("xdotool"), arguments); }

// Looks again and again until `done` holds, for at most `timeoutMs`; true
// when it did. Every look (a screenshot, a window search) is a tool run, so
// the pause between looks only keeps the loop from spinning.
template <class Condition>
bool WaitUntil(Condition done, int timeoutMs = 20000) {
  const QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
}

// The window that has the keyboard focus.
inline QString FocusedWindow() {
  return RunTool(QStringLiteral("xdotool"), {"getwindowfocus"}).output.trimmed();
}

// The visible windows of process `pid`: its main window, dialogs, menus.
inline QStringList VisibleWindowsOf(qint64 pid) {
  return RunTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)})
      .output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The first visible window with exactly this title, waited for up to 20 s;
// empty when none appeared.
inline QString WaitForWindow(const QString& title) {
  const ToolResult found = RunTool(
      QStringLiteral("timeout"),
      {"20", "xdotool", "search", "--sync", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(title)},
      25000);
  return found.output.section(QLatin1Char('\n'), 0, 0).trimmed();
}

inline bool WindowShown(const QString& title) {
  return RunTool(QStringLiteral("xdotool"),
                 {"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(title)})
             .exitCode == 0;
}

// The window's frame on screen, as xdotool reports it.
inline QRect WindowGeometry(const QString& window) {
  QRect frame;
  for (const QString& line :
       RunChecked(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", window}).split('\n')) {
    const QString key = line.section('=', 0, 0);
    const int value = line.section('=', 1).toInt();
    if (key == "X") frame.moveLeft(value);
    if (key == "Y") frame.moveTop(value);
    if (key == "WIDTH") frame.setWidth(value);
    if (key == "HEIGHT") frame.setHeight(value);
  }
  return frame;
}

// Starts `executable` on the test display, in `environment`, and returns its
// main window, empty when it did not appear.
inline QString StartProgram(QProcess& program, const QString& executable, const QStringList& arguments = {},
                            const QProcessEnvironment& environment = XEnvironment()) {
  program.setProcessEnvironment(environment);
  program.start(executable, arguments);
  if (!program.waitForStarted()) return {};
  return WaitForWindow(QStringLiteral("Tovrell"));
}

// Types `path` into the file dialog called `title` of the program `pid`, once
// it shows and has the focus, and presses Return until it has closed.
inline void AnswerFileDialog(qint64 pid, const QString& title, const QString& path) {
  const QString dialog = WaitForWindow(title);
  ASSERT_FALSE(dialog.isEmpty()) << title.toStdString();
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == dialog; })) << title.toStdString() << " has no focus";
  Xdotool({"type", "--delay", "15", path});
  for (int attempt = 0; attempt < 3 && WindowShown(title); ++attempt) {
    // Return first closes the name box's completion list, if one is open:
    // it is handled once the dialog or the list has gone.
    const qsizetype before = VisibleWindowsOf(pid).size();
    Xdotool({"key", "Return"});
    WaitUntil([&] { return !WindowShown(title) || VisibleWindowsOf(pid).size() < before; });
  }
  EXPECT_FALSE(WindowShown(title)) << title.toStdString() << " did not close";
}

// A question box of the program `pid`, a second window with its title
// beside `window`, answered with `key` once it has the focus.
inline void AnswerQuestion(qint64 pid, const QString& window, const QString& key) {
  const auto shownWithTitle = [pid] {
    return RunTool(QStringLiteral("xdotool"),
                   {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Tovrell$"})
        .output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  };
  ASSERT_TRUE(WaitUntil([&] { return shownWithTitle().size() == 2; })) << "no question";
  QStringList question = shownWithTitle();
  question.removeAll(window);
  ASSERT_EQ(question.size(), 1);
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == question.front(); })) << "the question has no focus";
  Xdotool({"key", key});
}

// Ends the program if a test left it running.
inline void StopProgram(QProcess& program) {
  if (program.state() != QProcess::NotRunning) {
    program.kill();
    program.waitForFinished();
  }
}

}  // namespace e2e
