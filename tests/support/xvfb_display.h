#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

class QProcess;

// A virtual X server of a test's own, on a display number the server picks among the free ones
// (so tests running at once never share one). It is started by the constructor and stopped by the
// destructor. Where Xvfb is not installed or does not start, isRunning() is false and
// skipReason() says why.
class XvfbDisplay {
public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool isRunning() const { return !display.isEmpty(); }
  const QString& skipReason() const { return reason; }
  // ":N".
  const QString& name() const { return display; }

  // This process's environment for a client of the display: DISPLAY set, Qt's xcb platform
  // chosen, no Wayland display to prefer.
  QProcessEnvironment clientEnvironment() const;

  struct ChildResult {
    int exitCode = -1;
    QString output;
  };
  // Runs the test running now once more in a child copy of this test program, as a client of
  // the display. Its QApplication then runs on Qt's xcb platform, which the offscreen test run
  // cannot switch to in-process.
  ChildResult runCurrentTestInChild() const;
  // True inside such a child.
  static bool inChild();

private:
  std::unique_ptr<QProcess> server;
  QString display;
  QString reason;
};

// The first statement of a test whose body needs a real X display: outside the child it starts
// Xvfb, runs the test in a child on it and checks the child passed (or skips without Xvfb); in the
// child it does nothing, so the rest of the body runs there.
#define CORVANE_RUN_TEST_ON_XVFB()                                                  \
  if (!XvfbDisplay::inChild()) {                                                    \
    const XvfbDisplay xvfbDisplay;                                                  \
    if (!xvfbDisplay.isRunning()) {                                                 \
      GTEST_SKIP() << xvfbDisplay.skipReason().toStdString();                       \
    }                                                                               \
    const XvfbDisplay::ChildResult xvfbChild = xvfbDisplay.runCurrentTestInChild(); \
    EXPECT_EQ(xvfbChild.exitCode, 0) << xvfbChild.output.toStdString();             \
    return;                                                                         \
  }
