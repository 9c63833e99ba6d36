/*
 * Drives RealShell with real child shells, from the command line it builds, through captured and
 * streamed output, to time-outs and failed starts. A command is wrapped in a PATH export with the
 * Homebrew folder first and, when exports are set, an eval of the variable that carries them.
 * Capture returns both streams at the end, while attach also hands chunks to a handler as they
 * arrive and throws ShellError when its limit in seconds runs out. Launch path and exports are
 * state of the shell object, so they have to be set before the call that should use them. The last
 * tests cover the login PATH probe, the default shell and the plain synchronous runner.
 */
#include "base/process/real_shell.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/platform_dialect.h"
#include "base/process/active_shell.h"
#include "base/process/run_shell_synchronously.h"
#include "base/process/shell_quote.h"
#include "support/process_watch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

class RealShellTest : public testing::Test {
protected:
  // The PATH text ends in a newline on purpose, since that is the form probeLoginShellPath
  // returns.
  RealShell shell{PlatformDialect::commandShell(), QStringLiteral("/usr/bin:/bin\n")};
};

// --- the command line -------------------------------------------------------------------------

TEST_F(RealShellTest, CommandLineWithAndWithoutExports) {
  struct Case {
    Paths::HomebrewDir prefix;
    QString exports;
    QString expected;
  };
  const std::vector<Case> cases = {
      {Paths::HomebrewDir::opt, QString(),
       QStringLiteral("export PATH=/opt/homebrew/bin:$PATH && valet --version")},
      {Paths::HomebrewDir::usr, QString(),
       QStringLiteral("export PATH=/usr/local/bin:$PATH && valet --version")},
      {Paths::HomebrewDir::opt, QStringLiteral("export A=1&&export B=2"),
       QStringLiteral("export PATH=/opt/homebrew/bin:$PATH && eval \"$CORVANE_USER_EXPORTS\" && "
                      "valet --version")},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.expected.toStdString());
    // Has to be in scope while buildProcess runs, because the Homebrew folder in the expected text
    // follows from it: opt gives /opt/homebrew/bin, usr gives /usr/local/bin.
    const Paths::PrefixOverride prefix(entry.prefix);
    shell.setExports(entry.exports);
    const ChildProcess child = shell.buildProcess(QStringLiteral("valet --version"));
    EXPECT_EQ(child.executable(), PlatformDialect::commandShell());
    EXPECT_EQ(child.arguments(),
              QStringList({"--noprofile", "-norc", "--login", "-c", entry.expected}));
    // The exports reach the child in its environment, and nowhere in its arguments.
    using Environment = std::vector<std::pair<QString, QString>>;
    const Environment expectedEnvironment =
        entry.exports.isEmpty()
            ? Environment{}
            : Environment{{QStringLiteral("CORVANE_USER_EXPORTS"), entry.exports}};
    EXPECT_EQ(child.extraEnvironment(), expectedEnvironment);
  }
}

TEST_F(RealShellTest, ExportsExpandInTheChildAsAProfileWouldAndHomebrewComesFirst) {
  const Paths::PrefixOverride prefix(Paths::HomebrewDir::opt);
  // Values go in unquoted, as the user wrote them: a blank ends the value, $HOME expands.
  shell.setExports(QStringLiteral("export GREETING=hello world&&export WHERE=$HOME/sites"));
  // ${PATH%%:*} cuts everything from the first colon on, which leaves the first PATH entry. The
  // double quotes keep each value one argument, so the blank in GREETING is lost in the export and
  // not here.
  const ShellOutput output =
      shell.capture(QStringLiteral("printf '%s|%s|%s' \"$GREETING\" \"$WHERE\" \"${PATH%%:*}\""));
  EXPECT_EQ(output.out, QStringLiteral("hello|") + qEnvironmentVariable("HOME") +
                            QStringLiteral("/sites|/opt/homebrew/bin"));
  EXPECT_EQ(output.err, QString());
}

TEST_F(RealShellTest, HostileValuesArriveAsExactlyOneArgumentEach) {
  const QStringList values = {QStringLiteral("two words"),
                              QStringLiteral("it's"),
                              QStringLiteral("say \"hi\""),
                              QStringLiteral("$(touch pwned)"),
                              QStringLiteral("`touch pwned`"),
                              QStringLiteral("a; touch pwned"),
                              QStringLiteral("line one\nline two"),
                              QStringLiteral("-n"),
                              QString(),
                              QStringLiteral("$HOME ünï \\ * ?")};
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // printf repeats %s\0 for each argument, so each value comes back ended by a NUL, a byte that no
  // argument can contain. Splitting there is unambiguous even for values with line breaks. The cd
  // comes first so that a value run as a command would create pwned inside the folder, where the
  // last check looks.
  QString command =
      QStringLiteral("cd ") + shellQuote(folder.path()) + QStringLiteral(" && printf '%s\\0'");
  for (const QString& value : values) {
    command += QLatin1Char(' ') + shellQuote(value);
  }
  QStringList arrived = shell.capture(command).out.split(QChar(u'\0'));
  // Ten terminated values split into eleven parts, the last one empty. It has to go before the
  // lists are compared.
  ASSERT_EQ(arrived.takeLast(), QString());  // after the last terminator
  EXPECT_EQ(arrived, values);
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("pwned"))));
}

// --- capture ----------------------------------------------------------------------------------

TEST_F(RealShellTest, OneMegabyteOnBothStreamsCompletesInEitherOrder) {
  // One megabyte is more than a pipe holds, so a child blocks in its write until somebody reads.
  // Code that read one stream to its end before the other would hang in one of the two orders,
  // which is why both are run.
  const QString megabyte = QStringLiteral("head -c 1048576 /dev/zero | tr '\\0' %1");
  for (const QString& order :
       {megabyte.arg('e') + QStringLiteral(" >&2; ") + megabyte.arg('o'),
        megabyte.arg('o') + QStringLiteral("; ") + megabyte.arg('e') + QStringLiteral(" >&2")}) {
    SCOPED_TRACE(order.toStdString());
    const ShellOutput output = shell.capture(order);
    EXPECT_EQ(output.out, QString(1048576, QLatin1Char('o')));
    EXPECT_EQ(output.err, QString(1048576, QLatin1Char('e')));
  }
}

TEST_F(RealShellTest, SlowModeLogsAndPausesBeforeTheCommandStarts) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString marker = folder.filePath(QStringLiteral("ran"));
  std::vector<std::pair<std::chrono::milliseconds, bool>> pauses;  // length, ran already
  // Stands in for the real sleep, so the test does not wait three seconds. It notes whether the
  // marker exists at that moment: false means that the pause came before the command.
  shell.setSlowModeSleep(
      [&](std::chrono::milliseconds pause) { pauses.emplace_back(pause, QFile::exists(marker)); });
  const QString command = QStringLiteral("touch ") + shellQuote(marker);

  qputenv("SLOW_SHELL_MODE", "");
  // The log line is written at info level. The verbosity has to be raised before the capture
  // begins, and goes back to warning afterwards for the tests that follow.
  Log::shared().setVerbosity(Log::Verbosity::info);
  testing::internal::CaptureStdout();
  shell.capture(command);
  shell.attach(command, {}, 5);
  const std::string logged = testing::internal::GetCapturedStdout();
  Log::shared().setVerbosity(Log::Verbosity::warning);
  qunsetenv("SLOW_SHELL_MODE");

  // Two commands ran but one line is expected, so attach does not log in slow mode either.
  EXPECT_EQ(logged, "[SLOW SHELL] " + command.toStdString() + "\n");
  ASSERT_EQ(pauses.size(), 1u);  // attach does not pause
  EXPECT_EQ(pauses[0].first, 3000ms);
  EXPECT_FALSE(pauses[0].second);
  EXPECT_TRUE(QFile::exists(marker));
}

TEST_F(RealShellTest, AShellThatCannotStartYieldsNothing) {
  // Neither call throws when the launch fails: capture gives an empty ShellOutput, and attach
  // reports it through process.launched.
  shell.setLaunchPath(QStringLiteral("/nonexistent/sh"));
  EXPECT_EQ(shell.capture(QStringLiteral("echo hi")), ShellOutput{});
  const AttachedOutput attached = shell.attach(QStringLiteral("echo hi"), {}, 5);
  EXPECT_FALSE(attached.process.launched);
  EXPECT_EQ(attached.output, ShellOutput{});
}

// --- attach -----------------------------------------------------------------------------------

TEST_F(RealShellTest, AttachStreamsChunksInOrderAndKeepsItsOutputRule) {
  struct Case {
    const char* command;
    QString seenOut;
    QString seenErr;
    ShellOutput result;
  };
  // The handler sees both streams, but the result keeps standard output only if standard error
  // stayed empty. In the first case out1 to out3 reach the handler while result.out is empty; in
  // the second nothing is written to standard error, so result.out holds all three lines, even
  // though the command exits with 4. The short sleeps keep the writes apart, so that they can
  // arrive as separate chunks.
  const std::vector<Case> cases = {
      {"for i in 1 2 3; do echo out$i; echo err$i >&2; sleep 0.05; done",
       QStringLiteral("out1\nout2\nout3\n"), QStringLiteral("err1\nerr2\nerr3\n"),
       ShellOutput{QString(), QStringLiteral("err1\nerr2\nerr3\n")}},
      {"for i in 1 2 3; do echo out$i; sleep 0.05; done; exit 4",
       QStringLiteral("out1\nout2\nout3\n"), QString(),
       ShellOutput{QStringLiteral("out1\nout2\nout3\n"), QString()}},
      {"true", QString(), QString(), ShellOutput{}},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.command);
    QString seenOut;
    QString seenErr;
    int chunks = 0;
    const AttachedOutput attached = shell.attach(
        QString::fromUtf8(entry.command),
        [&](const QString& chunk, ShellStream stream) {
          ++chunks;
          EXPECT_FALSE(chunk.isEmpty());
          (stream == ShellStream::stdOut ? seenOut : seenErr) += chunk;
        },
        20);
    EXPECT_EQ(seenOut, entry.seenOut);
    EXPECT_EQ(seenErr, entry.seenErr);
    EXPECT_EQ(attached.output, entry.result);
    EXPECT_TRUE(attached.process.launched);
    // The command true prints nothing, so no number of chunks can be asked of it.
    if (!entry.seenOut.isEmpty()) {
      EXPECT_GE(chunks, 3);  // streamed as written, not in one piece at the end
    }
  }
  // A command that ends with a failure code is a normal result for attach, not an exception, and
  // an empty handler is accepted.
  const AttachedOutput failed = shell.attach(QStringLiteral("exit 4"), {}, 20);
  EXPECT_EQ(failed.process.exitCode, 4);
}

TEST_F(RealShellTest, AttachTimeOutEndsTheCommandAndTheGrandchildItStarted) {
  QString seen;
  const auto started = std::chrono::steady_clock::now();
  try {
    // The shell prints the process id of the background sleep and then waits for it, so without
    // the time-out this would take 30 seconds. The id reaches the handler before the limit of one
    // second.
    shell.attach(
        QStringLiteral("sleep 30 & echo $!; wait"),
        [&](const QString& chunk, ShellStream) { seen += chunk; }, 1.0);
    // Reached only if attach returns normally, which would mean that the limit did not apply.
    ADD_FAILURE() << "no time-out";
  } catch (const ShellError& error) {
    EXPECT_EQ(error.kind, ShellError::timedOut);
  }
  const auto took = std::chrono::steady_clock::now() - started;
  // toInt gives 0 for text that is not a number, so the check below also catches a chunk that did
  // not arrive.
  const pid_t grandchild = seen.trimmed().toInt();
  ASSERT_GT(grandchild, 0);  // the chunk before the time-out reached the handler
  EXPECT_FALSE(ProcessWatch::runs(grandchild));
  EXPECT_TRUE(ProcessWatch::hasNoChildren());
  EXPECT_GE(took, 1s);
  // Far below the 30 seconds of the sleep, yet wide enough for a slow machine.
  EXPECT_LT(took, 10s);
}

TEST_F(RealShellTest, AttachOfACommandThatLeftADetachedProcessBehindEndsWithItsOutput) {
  const auto started = std::chrono::steady_clock::now();
  // The detached sleep inherits the output pipe and keeps it open for four seconds. Waiting for
  // the end of the stream would therefore run into the limit of 1.5 seconds, so attach has to
  // finish once the shell itself has exited.
  const AttachedOutput attached = shell.attach(
      QStringLiteral("echo done; setsid sleep 4 &"), [](const QString&, ShellStream) {}, 1.5);
  EXPECT_EQ(attached.output.out, QStringLiteral("done\n"));
  EXPECT_EQ(attached.process.exitCode, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
}

// --- the PATH probe and the plain shell -------------------------------------------------------

TEST(LoginShellPathTest, TheProbeKeepsTheTrailingNewline) {
  const QString path = RealShell::probeLoginShellPath();
  EXPECT_TRUE(path.endsWith(QLatin1Char('\n'))) << path.toStdString();
  EXPECT_TRUE(path.contains(QLatin1Char('/'))) << path.toStdString();
}

TEST(LoginShellPathTest, TheDefaultShellIsARealShellWithTheDialectsLaunchPath) {
  // The cast gives null if the default is some other kind of shell, and the assertion stops the
  // test before the pointer is used.
  const auto shell = std::dynamic_pointer_cast<RealShell>(ActiveShell::makeDefault());
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->launchPath(), PlatformDialect::commandShell());
  EXPECT_TRUE(shell->PATH().endsWith(QLatin1Char('\n')));
  EXPECT_EQ(shell->exports(), QString());
}

TEST(RunShellSynchronouslyTest, ReturnsStandardOutputOfAPlainShell) {
  const Paths::PrefixOverride prefix(Paths::HomebrewDir::opt);
  // The text prefixed would appear if the Homebrew folder came first in PATH, so its absence shows
  // that this runner does not add it. Both blanks and the final newline are kept, and standard
  // error is dropped.
  EXPECT_EQ(runShellSynchronously(QStringLiteral("echo 'a  b'; echo ignored >&2; case $PATH in "
                                                 "/opt/homebrew/bin:*) echo prefixed;; esac")),
            QStringLiteral("a  b\n"));
}

}  // namespace
