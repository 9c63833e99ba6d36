/*
 * Starts a private Xvfb process and runs the current googletest test again against it in a child
 * process. The constructor ends either with the display name set or with a reason and no name,
 * which is what isRunning() goes by. runCurrentTestInChild() adds a marker variable to
 * clientEnvironment(), and inChild() looks for it, so the child can run the test body instead of
 * starting a server too. The destructor stops the server, so the object has to outlive the child's
 * run.
 */
#include "support/xvfb_display.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr const char* childMarker = "CORVANE_XVFB_CHILD";
// In milliseconds. The constructor allows this once for the process to start and once more for the
// display number, so it can take about 40 seconds to give up.
constexpr int startLimitMs = 20000;
constexpr int childLimitMs = 120000;

}  // namespace

XvfbDisplay::XvfbDisplay() {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (program.isEmpty()) {
    reason = QStringLiteral("Xvfb is not installed (Debian package xvfb); no X display to test on");
    return;
  }
  server = std::make_unique<QProcess>();
  server->setProgram(program);
  // -displayfd: the server takes the first free display number and writes it to standard
  // output once it accepts clients.
  server->setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
  server->start();
  if (!server->waitForStarted(startLimitMs)) {
    reason = QStringLiteral("Xvfb did not start: ") + server->errorString();
    return;
  }
  const QDeadlineTimer deadline(startLimitMs);
  QByteArray written;
  // The number may arrive in pieces, so reading goes on until the line is complete: "1" followed
  // by "2\n" has to give 12, not 1. The loop also ends when the server exits or the time is up.
  while (!written.contains('\n') && !deadline.hasExpired() &&
         server->state() == QProcess::Running) {
    server->waitForReadyRead(100);
    written += server->readAllStandardOutput();
  }
  bool isNumber = false;
  const int number = written.trimmed().toInt(&isNumber);
  // The newline is tested again because the loop may have ended early: a bare "1" would parse
  // although more digits could have followed.
  if (!written.contains('\n') || !isNumber) {
    reason = QStringLiteral("Xvfb gave no display number: ") +
             QString::fromLocal8Bit(server->readAllStandardError());
    return;
  }
  display = QStringLiteral(":%1").arg(number);
}

XvfbDisplay::~XvfbDisplay() {
  // There is no server object when Xvfb was not found, and no running process when it failed to
  // start or has already ended.
  if (!server || server->state() == QProcess::NotRunning) {
    return;
  }
  server->terminate();
  if (!server->waitForFinished(5000)) {
    server->kill();
    server->waitForFinished(5000);
  }
}

QProcessEnvironment XvfbDisplay::clientEnvironment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return environment;
}

XvfbDisplay::ChildResult XvfbDisplay::runCurrentTestInChild() const {
  // This is null outside a running test, so the method may only be called from within one.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const QString name = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') +
                       QString::fromUtf8(test->name());
  QProcessEnvironment environment = clientEnvironment();
  environment.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
  // The child runs this one test whatever share of the tests the parent was given.
  environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
  environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
  // With the parent's setting left in place, the child could write its report over the parent's.
  environment.remove(QStringLiteral("GTEST_OUTPUT"));

  QProcess child;
  child.setProcessEnvironment(environment);
  // Joins standard error to standard output, so that readAll() below returns both.
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
  ChildResult result;
  if (!child.waitForStarted(startLimitMs)) {
    result.output = QStringLiteral("the child did not start: ") + child.errorString();
    return result;
  }
  if (!child.waitForFinished(childLimitMs)) {
    child.kill();
    child.waitForFinished(5000);
    result.output = QStringLiteral("the child did not end in time:\n");
  }
  result.output += QString::fromLocal8Bit(child.readAll());
  // A crashed or killed child has no meaningful exit code and is reported as -1.
  result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  // A filter that matched nothing passes too; insist that the test ran.
  if (result.exitCode == 0 && !result.output.contains(QStringLiteral("[  PASSED  ] 1 test."))) {
    result.exitCode = -1;
    result.output.prepend(QStringLiteral("the child did not run ") + name + QLatin1Char('\n'));
  }
  return result;
}

bool XvfbDisplay::inChild() {
  return qEnvironmentVariableIsSet(childMarker);
}
