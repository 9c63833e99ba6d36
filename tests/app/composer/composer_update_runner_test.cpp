/*
 * Runs the global Composer update through a shell and checks the command line, the output handed
 * on while it runs, and how the end of the process becomes an outcome. Most tests start a real
 * shell on a small script that takes the place of Composer and collect its output in a Collected.
 * Ends that a real process does not produce reliably come from EndingShell, which returns a fixed
 * result.
 */
#include "app/composer/composer_update_runner.h"

#include "base/platform_dialect.h"
#include "base/process/real_shell.h"
#include "support/fake_composer.h"
#include "support/process_watch.h"

#include <gtest/gtest.h>
#include <QFile>

#include <chrono>
#include <mutex>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Outcome = ComposerUpdateResult::Outcome;

// A fixed search path keeps the scripts independent of the environment in which the tests run.
std::shared_ptr<ShellProtocol> realShell() {
  return std::make_shared<RealShell>(PlatformDialect::commandShell(),
                                     QStringLiteral("/usr/bin:/bin"));
}

struct Chunk {
  QString text;
  ShellStream stream;
};

// What one run handed to its output callback, in order.
class Collected {
public:
  // The returned function keeps a pointer to this object, which therefore has to outlive the run.
  ShellProtocol::OutputHandler handler() {
    return [this](const QString& text, ShellStream stream) {
      // Guards the list in case the two streams are reported from different threads. text() takes
      // no lock, so call it only after run() has returned.
      const std::lock_guard lock(mutex);
      chunks.push_back({text, stream});
    };
  }
  QString text() const {
    QString all;
    for (const Chunk& chunk : chunks) {
      all += chunk.text;
    }
    return all;
  }

  std::mutex mutex;
  std::vector<Chunk> chunks;
};

TEST(ComposerUpdateRunner, QuotesTheExecutableAsOneWord) {
  // Without the quotes the shell would split the path at its space and look for "/opt/my".
  EXPECT_EQ(ComposerUpdateRunner::command(QStringLiteral("/opt/my tools/composer")),
            QStringLiteral("'/opt/my tools/composer' global update"));
}

// The pauses in the script keep the three writes apart. Standard output and error are separate
// pipes, so without pauses neither their order nor the number of chunks would be certain. Echoing
// $1 and $2 also proves that "global update" arrives as two arguments.
TEST(ComposerUpdateRunner, HandsOnBothStreamsLiveAndInArrivalOrder) {
  const FakeComposer composer(QStringLiteral(
      "echo \"composer $1 $2\"; sleep 0.1; echo 'warning' >&2; sleep 0.1; echo 'done'"));
  Collected output;
  const ComposerUpdateResult result =
      ComposerUpdateRunner(realShell(), 10s).run(composer.path(), output.handler());

  EXPECT_EQ(result.outcome, Outcome::succeeded);
  EXPECT_EQ(output.text(), QStringLiteral("composer global update\nwarning\ndone\n"));
  ASSERT_EQ(output.chunks.size(), 3U);
  EXPECT_EQ(output.chunks[1].stream, ShellStream::stdErr);
}

TEST(ComposerUpdateRunner, ShowsAnUnfinishedLineBeforeTheCommandGoesOn) {
  // The script prints half a line and waits until the test has seen it: output held back until
  // a line ends would leave it waiting, and the run would fail.
  const FakeComposer composer(QStringLiteral(
      "printf 'Downloading'\n"
      "n=0; while [ ! -e \"$(dirname \"$0\")/seen\" ] && [ $n -lt 200 ]; do sleep 0.05; "
      "n=$((n+1)); done\n"
      "[ -e \"$(dirname \"$0\")/seen\" ] && printf ' done'"));
  Collected output;
  auto handler = output.handler();
  // Lies next to the script, where its loop looks for it. The loop gives up after 200 rounds of
  // 0.05 s, about 10 s and well inside the limit of 30 s, so held-back output shows up as a failed
  // exit and not as a time-out.
  const QString seen = composer.file(QStringLiteral("seen"));
  const ComposerUpdateResult result =
      ComposerUpdateRunner(realShell(), 30s)
          .run(composer.path(), [&](const QString& text, ShellStream stream) {
            handler(text, stream);
            if (text.contains(QStringLiteral("Downloading"))) {
              // Opening for writing creates the file, and its existence alone lets the script go
              // on.
              QFile mark(seen);
              EXPECT_TRUE(mark.open(QIODevice::WriteOnly));
            }
          });

  EXPECT_TRUE(result.succeeded());
  ASSERT_FALSE(output.chunks.empty());
  EXPECT_EQ(output.chunks.front().text, QStringLiteral("Downloading"));
  EXPECT_EQ(output.text(), QStringLiteral("Downloading done"));
}

// The doubled backslashes leave octal escapes for printf: \303\251 is the UTF-8 form of é, while
// \377 and \376 occur nowhere in UTF-8 and become one U+FFFD each. The valid text around them has
// to survive.
TEST(ComposerUpdateRunner, InvalidUtf8BecomesReplacementCharacters) {
  const FakeComposer composer(QStringLiteral("printf 'caf\\303\\251 \\377\\376 ok\\n'"));
  Collected output;
  const ComposerUpdateResult result =
      ComposerUpdateRunner(realShell(), 10s).run(composer.path(), output.handler());

  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(output.text(), QStringLiteral("café \uFFFD\uFFFD ok\n"));
}

struct FailingScript {
  const char* name;
  const char* body;
  Outcome outcome;
  // A shell that runs the command as its own child (instead of replacing itself with it)
  // reports a signal as the status 128 + the signal's number.
  std::optional<Outcome> orOutcome;
};

void PrintTo(const FailingScript& script, std::ostream* out) {
  *out << script.name;
}

class ComposerUpdateRunnerFailure : public testing::TestWithParam<FailingScript> {};

TEST_P(ComposerUpdateRunnerFailure, IsNoSuccess) {
  const FakeComposer composer(QString::fromUtf8(GetParam().body));
  Collected output;
  const ComposerUpdateResult result =
      ComposerUpdateRunner(realShell(), 10s).run(composer.path(), output.handler());

  EXPECT_FALSE(result.succeeded());
  // An empty optional equals no outcome, so a row without an alternative accepts just its first
  // one.
  EXPECT_TRUE(result.outcome == GetParam().outcome || result.outcome == GetParam().orOutcome)
      << result.description().toStdString();
}

// SIGTERM is number 15, so a shell that stays in between reports 128 + 15 = 143, which counts as
// exitedWithError.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ComposerUpdateRunnerFailure,
    testing::Values(FailingScript{"exit_status_2",
                                  "echo 'Your requirements could not be "
                                  "resolved' >&2; exit 2",
                                  Outcome::exitedWithError, std::nullopt},
                    FailingScript{"killed_by_a_signal", "kill -TERM $$", Outcome::signalled,
                                  Outcome::exitedWithError}),
    [](const testing::TestParamInfo<FailingScript>& info) { return std::string(info.param.name); });

// The shell itself starts and reports 127, its status for a command it cannot find. That makes
// this an exit with an error, whereas a shell that cannot start gives notStarted.
TEST(ComposerUpdateRunner, AMissingExecutableFails) {
  Collected output;
  const ComposerUpdateResult result =
      ComposerUpdateRunner(realShell(), 10s)
          .run(QStringLiteral("/nonexistent/composer"), output.handler());
  EXPECT_EQ(result.outcome, Outcome::exitedWithError);
  EXPECT_EQ(result.exitCode, 127);
}

TEST(ComposerUpdateRunner, AShellThatCannotStartFails) {
  const auto shell = std::make_shared<RealShell>(QStringLiteral("/nonexistent/sh"), QString());
  Collected output;
  const ComposerUpdateResult result =
      ComposerUpdateRunner(shell, 10s).run(QStringLiteral("/usr/bin/true"), output.handler());
  EXPECT_EQ(result.outcome, Outcome::notStarted);
}

// The script leaves a sleep in the background and then sleeps itself. Ending just the script would
// leave the first one running. Both process ids are written before "resolving" is printed.
TEST(ComposerUpdateRunner, TheTimeOutEndsTheWholeProcessGroup) {
  const FakeComposer composer(
      QStringLiteral("sleep 60 & echo $! > \"$(dirname \"$0\")/child\"\n"
                     "echo $$ > \"$(dirname \"$0\")/script\"\n"
                     "echo 'resolving'; sleep 60"));
  Collected output;
  const ComposerUpdateResult result =
      ComposerUpdateRunner(realShell(), 500ms).run(composer.path(), output.handler());

  EXPECT_EQ(result.outcome, Outcome::timedOut);
  EXPECT_EQ(output.text(), QStringLiteral("resolving\n"));
  for (const char* name : {"child", "script"}) {
    QFile file(composer.file(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    // The trim removes the newline from echo. Text that is no number gives 0, which the next line
    // rejects.
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0) << name;
    EXPECT_FALSE(ProcessWatch::runs(pid)) << name << " still runs";
  }
}

// A shell that reports a fixed end of the command, for the ends a real child cannot be made to
// show reliably.
class EndingShell : public ShellProtocol {
public:
  explicit EndingShell(FinishedProcess process) : process(process) {}
  QString PATH() const override { return {}; }
  ShellOutput capture(const QString&) override { return {}; }
  void runQuietly(const QString&) override {}
  // Ignores the command, the handler and the time limit, which is why the test below can pass an
  // empty handler.
  AttachedOutput attach(const QString&, const OutputHandler&, double) override {
    return {process, {}};
  }

private:
  FinishedProcess process;
};

struct EndCase {
  const char* name;
  FinishedProcess process;
  Outcome outcome;
};

void PrintTo(const EndCase& end, std::ostream* out) {
  *out << end.name;
}

class ComposerUpdateRunnerEnd : public testing::TestWithParam<EndCase> {};

TEST_P(ComposerUpdateRunnerEnd, OnlyANormalExitWithStatusZeroSucceeds) {
  const auto shell = std::make_shared<EndingShell>(GetParam().process);
  const ComposerUpdateResult result =
      ComposerUpdateRunner(shell, 1s).run(QStringLiteral("composer"), {});
  EXPECT_EQ(result.outcome, GetParam().outcome);
  EXPECT_EQ(result.succeeded(), GetParam().outcome == Outcome::succeeded);
}

// The values are whether the process started, its exit status and its signal. Status -1 without a
// signal means that the status is unknown, and it must count as an error, not as success.
INSTANTIATE_TEST_SUITE_P(
    Ends, ComposerUpdateRunnerEnd,
    testing::Values(EndCase{"status_0", {true, 0, 0}, Outcome::succeeded},
                    EndCase{"status_1", {true, 1, 0}, Outcome::exitedWithError},
                    EndCase{"signal_9", {true, -1, 9}, Outcome::signalled},
                    EndCase{"status_unknown", {true, -1, 0}, Outcome::exitedWithError},
                    EndCase{"never_started", {false, -1, 0}, Outcome::notStarted}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
