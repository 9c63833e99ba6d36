/*
 * Pins down how TestableShell answers command lines from prepared batches of output, and the JSON
 * form of those batches. A command line is looked up exactly; its batch is then replayed item by
 * item, each waiting its delay and adding its text to one stream. The environment decides about
 * the waiting: a variable that marks a test run skips the delays, and SLOW_SHELL_MODE adds a wait
 * before each command. The tests therefore fix these variables with scoped guards where waiting
 * matters, and mostly swap the sleeper for one that records or ignores the waits.
 */
#include "base/doubles/testable_shell.h"

#include "base/log.h"
#include "base/test_mode.h"
#include "base/text/json_decoding.h"
#include "support/scoped_environment_variable.h"

#include <gmock/gmock.h>
#include "support/thrown_error.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Reports text that is not valid JSON at once, together with the text itself, so that a typing
// error in a case is not mistaken for a decoding failure.
QJsonObject parseObject(const char* json) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
  return document.object();
}

// Runs `decode` and hands back the error it must throw.

// Neither of the variables that mark a test run, so that delays are waited for.
struct OutsideTests {
  ScopedEnvironmentVariable testMode{"TEST_MODE"};
  ScopedEnvironmentVariable xcTest{"XCTestConfigurationFilePath"};
  // Unset as well, because slow mode would put its own three-second wait in front of each command
  // and disturb the recorded waits.
  ScopedEnvironmentVariable slowShell{"SLOW_SHELL_MODE"};
};

// Keeps every wait the double asks for instead of waiting.
struct RecordedWaits {
  // Shared, because the shell keeps the sleeper and calls it later. The closure holds its own copy
  // of the pointer, so it writes to the same list as the test reads and does not depend on this
  // object still being alive.
  std::shared_ptr<std::vector<std::chrono::nanoseconds>> waits =
      std::make_shared<std::vector<std::chrono::nanoseconds>>();

  BatchFakeShellOutput::Sleeper sleeper() const {
    return [waits = waits](std::chrono::nanoseconds wait) { waits->push_back(wait); };
  }
};

// Serves both as the value expected from decoding and as a shell answer. Its first item asks for
// half a second, so a test that replays it outside a marked run needs a sleeper that does not
// really wait.
BatchFakeShellOutput versionThenWarning() {
  return {{{0.5, QStringLiteral("PHP 8.3.4\n"), ShellStream::stdOut},
           {0, QStringLiteral("Warning: something\n"), ShellStream::stdErr}}};
}

TEST(TestModeTest, EitherVariableWithAnyValueMarksATestRun) {
  const struct {
    const char* testMode;
    const char* xcTest;
    bool expected;
  } cases[] = {
      {nullptr, nullptr, false},
      {"", nullptr, true},
      {"1", nullptr, true},
      {nullptr, "", true},
      {nullptr, "/tmp/x.xctestconfiguration", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.testMode ? c.testMode : "(unset)") << " / "
                                    << (c.xcTest ? c.xcTest : "(unset)"));
    // Keeps the two kinds of nothing apart: a null pointer leaves the variable unset, while ""
    // sets it to an empty value, which already marks a test run. Both variables are fixed in every
    // case, so the surroundings the tests are started from cannot influence the result.
    const auto value = [](const char* text) {
      return text ? std::optional<QByteArray>(text) : std::nullopt;
    };
    const ScopedEnvironmentVariable testMode("TEST_MODE", value(c.testMode));
    const ScopedEnvironmentVariable xcTest("XCTestConfigurationFilePath", value(c.xcTest));
    EXPECT_EQ(isRunningTests(), c.expected);
  }
}

TEST(ShellStreamJsonTest, EachStreamIsAnObjectWithOneEmptyMember) {
  const struct {
    ShellStream stream;
    const char* json;
  } cases[] = {
      {ShellStream::stdOut, R"({"stdOut":{}})"},
      {ShellStream::stdErr, R"({"stdErr":{}})"},
      {ShellStream::stdIn, R"({"stdIn":{}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(QJsonDocument(shellStreamToJson(c.stream)).toJson(QJsonDocument::Compact),
              QByteArray(c.json));
    EXPECT_EQ(shellStreamFromJson(parseObject(c.json)), c.stream);
  }
}

TEST(ShellStreamJsonTest, AnythingButExactlyOneStreamFailsToDecode) {
  // Names are matched with their case: "stdout" is unknown and gives the same error as an empty
  // object. The path is empty while the stream object itself is at fault; a decoder further out
  // puts its own members in front, as in "items.1.stream" below.
  const struct {
    const char* json;
    const char* message;
    const char* path;
  } cases[] = {
      {R"({})", "Invalid number of keys found, expected one.", ""},
      {R"({"stdOut":{},"stdErr":{}})", "Invalid number of keys found, expected one.", ""},
      {R"({"stdout":{}})", "Invalid number of keys found, expected one.", ""},
      {R"({"stdErr":true})", "Expected an object.", "stdErr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const JsonDecodeError error = decodeError([&] { shellStreamFromJson(parseObject(c.json)); });
    EXPECT_EQ(error.message, QString::fromUtf8(c.message));
    EXPECT_EQ(error.path, QString::fromUtf8(c.path));
  }
  EXPECT_EQ(decodeError([] { shellStreamFromJson(QJsonValue(QStringLiteral("stdOut"))); }).message,
            QStringLiteral("Expected an object."));
}

TEST(BatchFakeShellOutputJsonTest, DecodesTheDocumentedFormAndRoundTrips) {
  // The extra "note" is skipped in decoding and so is missing from the encoded form.
  const QJsonObject document = parseObject(R"({
    "items": [
      {"delay": 0.5, "output": "PHP 8.3.4\n", "stream": {"stdOut": {}}, "note": "ignored"},
      {"delay": 0, "output": "Warning: something\n", "stream": {"stdErr": {}}}
    ]
  })");
  const BatchFakeShellOutput decoded = BatchFakeShellOutput::fromJson(document);
  EXPECT_EQ(decoded, versionThenWarning());

  const QJsonObject encoded = decoded.toJson();
  EXPECT_EQ(BatchFakeShellOutput::fromJson(encoded), decoded);
  EXPECT_EQ(encoded.value(QStringLiteral("items")).toArray().at(1).toObject(),
            parseObject(R"({"delay": 0, "output": "Warning: something\n",
                            "stream": {"stdErr": {}}})"));

  const BatchFakeShellOutput empty;
  EXPECT_EQ(BatchFakeShellOutput::fromJson(empty.toJson()), empty);
  // Standard input survives encoding and decoding even though a replay leaves it out.
  const FakeShellOutput onInput{2.25, QStringLiteral("yes\n"), ShellStream::stdIn};
  EXPECT_EQ(FakeShellOutput::fromJson(onInput.toJson()), onInput);
}

TEST(BatchFakeShellOutputJsonTest, AMissingOrMistypedMemberNamesWhereItIs) {
  // Items are numbered from zero in the path, so the fault in the second item is reported at
  // "items.1.stream". The text "1" is not converted into a delay of one second.
  const struct {
    const char* json;
    const char* path;
    const char* message;
  } cases[] = {
      {R"({})", "items", "The required member is missing."},
      {R"({"items": {}})", "items", "Expected an array."},
      {R"({"items": [{"output": "", "stream": {"stdOut": {}}}]})", "items.0.delay",
       "The required member is missing."},
      {R"({"items": [{"delay": 0, "stream": {"stdOut": {}}}]})", "items.0.output",
       "The required member is missing."},
      {R"({"items": [{"delay": 0, "output": ""}]})", "items.0.stream",
       "The required member is missing."},
      {R"({"items": [{"delay": 0, "output": "", "stream": {"stdOut": {}}},
                     {"delay": 0, "output": "", "stream": {}}]})",
       "items.1.stream", "Invalid number of keys found, expected one."},
      {R"({"items": [{"delay": "1", "output": "", "stream": {"stdOut": {}}}]})", "items.0.delay",
       "Expected a number."},
      {R"({"items": [3]})", "items.0", "Expected an object."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const JsonDecodeError error =
        decodeError([&] { BatchFakeShellOutput::fromJson(parseObject(c.json)); });
    EXPECT_EQ(error.path, QString::fromUtf8(c.path));
    EXPECT_EQ(error.message, QString::fromUtf8(c.message));
  }
}

TEST(BatchFakeShellOutputTest, ReplayKeepsTheOrderPerStreamAndDropsStandardInput) {
  const BatchFakeShellOutput batch{{{0, QStringLiteral("a"), ShellStream::stdOut},
                                    {0, QStringLiteral("x"), ShellStream::stdErr},
                                    {0, QStringLiteral("typed"), ShellStream::stdIn},
                                    {0, QStringLiteral("b"), ShellStream::stdOut},
                                    {0, QStringLiteral("y"), ShellStream::stdErr}}};
  // Items of the two output streams may alternate, but each stream is collected by itself: "a" and
  // "b" give "ab", "x" and "y" give "xy". The order between the streams is lost, and "typed"
  // appears in neither.
  EXPECT_EQ(batch.replay(true), (ShellOutput{QStringLiteral("ab"), QStringLiteral("xy")}));

  const BatchFakeShellOutput inputOnly{{{0, QStringLiteral("typed"), ShellStream::stdIn}}};
  EXPECT_EQ(inputOnly.replay(true), ShellOutput{});
  EXPECT_EQ(BatchFakeShellOutput{}.replay(false), ShellOutput{});
}

TEST(BatchFakeShellOutputTest, WaitsEachDelayUnlessSkippedAndIgnoresImpossibleDelays) {
  const double infinity = std::numeric_limits<double>::infinity();
  // Only 0.5 and 1.25 lead to a wait. Zero, a negative number, NaN and infinity are passed over
  // without calling the sleeper, but their texts are still delivered, hence "abcde".
  const BatchFakeShellOutput batch{{{0.5, QStringLiteral("a"), ShellStream::stdOut},
                                    {0, QStringLiteral("b"), ShellStream::stdOut},
                                    {-2, QStringLiteral("c"), ShellStream::stdOut},
                                    {std::nan(""), QStringLiteral("d"), ShellStream::stdOut},
                                    {infinity, QStringLiteral("e"), ShellStream::stdOut},
                                    {1.25, QStringLiteral("f"), ShellStream::stdErr}}};
  const RecordedWaits waited;
  EXPECT_EQ(batch.replay(false, waited.sleeper()),
            (ShellOutput{QStringLiteral("abcde"), QStringLiteral("f")}));
  EXPECT_THAT(*waited.waits, testing::ElementsAre(500ms, 1250ms));

  const RecordedWaits skipped;
  EXPECT_EQ(batch.replay(true, skipped.sleeper()).out, QStringLiteral("abcde"));
  EXPECT_TRUE(skipped.waits->empty());

  // A finite delay too long for nanoseconds is capped at the largest duration instead of
  // overflowing, unlike infinity, which replay ignores.
  EXPECT_EQ(BatchFakeShellOutput::delayDuration(1e300), std::chrono::nanoseconds::max());
  EXPECT_EQ(BatchFakeShellOutput::delayDuration(1e-9), 1ns);
}

TEST(TestableShellTest, AnswersOnlyTheExactCommandLine) {
  const OutsideTests environment;
  TestableShell shell({{QStringLiteral("php -v"), versionThenWarning()}});
  // No test run is marked here, so the batch's half second would otherwise be spent on real
  // waiting.
  shell.setSleeper([](std::chrono::nanoseconds) {});

  EXPECT_EQ(shell.capture(QStringLiteral("php -v")),
            (ShellOutput{QStringLiteral("PHP 8.3.4\n"), QStringLiteral("Warning: something\n")}));
  // Differences in spaces or case, and an empty command, are enough to miss. A miss is neither an
  // exception nor empty: it answers with a fixed text on standard error.
  for (const char* near : {"php -v ", " php -v", "php  -v", "PHP -v", ""}) {
    SCOPED_TRACE(near);
    EXPECT_EQ(shell.capture(QString::fromUtf8(near)),
              (ShellOutput{QString(), QStringLiteral("No Expected Output")}));
  }
  EXPECT_EQ(shell.PATH(), QStringLiteral("/usr/local/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin"));
}

TEST(TestableShellTest, AttachNeverCallsTheHandlerAndReportsAProcessThatNeverRan) {
  TestableShell shell({{QStringLiteral("brew list"), versionThenWarning()}});
  shell.setSleeper([](std::chrono::nanoseconds) {});
  int calls = 0;
  const AttachedOutput attached = shell.attach(
      QStringLiteral("brew list"), [&](const QString&, ShellStream) { ++calls; }, 0.001);
  // The prepared output arrives only in the returned value; code that depends on the handler being
  // called sees nothing from this double. The process is reported as not launched, with exit code
  // -1, so succeeded() is false although output was given.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(attached.output.out, QStringLiteral("PHP 8.3.4\n"));
  EXPECT_FALSE(attached.process.launched);
  EXPECT_FALSE(attached.process.succeeded());
  EXPECT_EQ(attached.process.exitCode, -1);
}

TEST(TestableShellTest, DelaysAreSkippedExactlyWhenATestRunIsMarked) {
  const BatchFakeShellOutput fiveSeconds{{{2, QStringLiteral("one "), ShellStream::stdOut},
                                          {3, QStringLiteral("two"), ShellStream::stdOut}}};
  const struct {
    const char* variable;
    bool waits;
  } cases[] = {{nullptr, true}, {"TEST_MODE", false}, {"XCTestConfigurationFilePath", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable ? c.variable : "no marker");
    const OutsideTests environment;
    // Created after the surrounding guards have cleared the variables, and destroyed before them,
    // so a marker is set for one case only. The optional lets the first case run without one.
    std::optional<ScopedEnvironmentVariable> marker;
    if (c.variable) {
      marker.emplace(c.variable, QByteArray("1"));
    }
    TestableShell shell({{QStringLiteral("sleepy"), fiveSeconds}});
    const RecordedWaits waited;
    shell.setSleeper(waited.sleeper());

    EXPECT_EQ(shell.capture(QStringLiteral("sleepy")).out, QStringLiteral("one two"));
    if (c.waits) {
      // The delays are asked for one at a time, as two and three seconds, not as a sum of five.
      EXPECT_THAT(*waited.waits, testing::ElementsAre(2s, 3s));
    } else {
      EXPECT_TRUE(waited.waits->empty());
    }
  }
}

TEST(TestableShellTest, UnderTestModeFiveSecondsOfDelaysReturnAtOnce) {
  const ScopedEnvironmentVariable testMode("TEST_MODE", QByteArray("1"));
  // Slow mode would add three real seconds and could break the time limit below.
  const ScopedEnvironmentVariable slowShell("SLOW_SHELL_MODE");
  TestableShell shell({{QStringLiteral("sleepy"),
                        {{{2.5, QStringLiteral("a"), ShellStream::stdOut},
                          {2.5, QStringLiteral("b"), ShellStream::stdErr}}}}});
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(shell.capture(QStringLiteral("sleepy")),
            (ShellOutput{QStringLiteral("a"), QStringLiteral("b")}));
  // The real sleeper is in place here. Waiting would take at least five seconds, so a limit of
  // four proves the skipping and still leaves plenty of time for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

TEST(TestableShellTest, SlowShellModeLogsAndWaitsBeforeEveryCommand) {
  const OutsideTests environment;
  // Declared after the guards that clear the variables, so that its value is the one in force. It
  // makes the shell skip the one-second delay of "id -un", which leaves only slow mode's own waits
  // to record.
  const ScopedEnvironmentVariable testMode("TEST_MODE", QByteArray("1"));
  const ScopedEnvironmentVariable slowShell("SLOW_SHELL_MODE", QByteArray());
  TestableShell shell(
      {{QStringLiteral("id -un"), {{{1, QStringLiteral("user\n"), ShellStream::stdOut}}}}});
  const RecordedWaits waited;
  shell.setSleeper(waited.sleeper());

  // The log is shared by the whole process, so its level is remembered and put back for later
  // tests.
  const Log::Verbosity before = Log::shared().verbosity();
  Log::shared().setVerbosity(Log::Verbosity::info);
  testing::internal::CaptureStdout();
  shell.runQuietly(QStringLiteral("id -un"));
  EXPECT_EQ(shell.capture(QStringLiteral("unknown")).err, QStringLiteral("No Expected Output"));
  const std::string written = testing::internal::GetCapturedStdout();
  Log::shared().setVerbosity(before);

  // Both commands are announced, the quiet one and the unknown one as well. The wait of three
  // seconds likewise comes before each of them, whether or not an answer is prepared.
  EXPECT_EQ(written, "[SLOW SHELL] id -un\n[SLOW SHELL] unknown\n");
  EXPECT_THAT(*waited.waits, testing::ElementsAre(3s, 3s));
}

TEST(TestableShellTest, ServesSeveralThreadsWhileTheAnswersChange) {
  TestableShell shell(
      {{QStringLiteral("echo"), {{{0, QStringLiteral("hi"), ShellStream::stdOut}}}}});
  // Set before the first reader starts and released after the last has been joined, since changing
  // the environment while other threads read it is not safe.
  const ScopedEnvironmentVariable testMode("TEST_MODE", QByteArray("1"));
  std::atomic<int> answered{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        // Right answers are counted in an atomic instead of being checked here, so the verdict is
        // given once, on the main thread.
        if (shell.capture(QStringLiteral("echo")).out == QLatin1String("hi")) {
          ++answered;
        }
      }
    });
  }
  for (int i = 0; i < 500; ++i) {
    // Adds unrelated entries while the readers look up "echo", so the stored answers grow during
    // the lookups.
    shell.setExpectation(QStringLiteral("other %1").arg(i), {});
  }
  for (auto& reader : readers) {
    reader.join();
  }
  // Four readers with 500 rounds each give 2000, so not a single lookup may have missed. The 501
  // entries are "echo" and the 500 added here.
  EXPECT_EQ(answered.load(), 2000);
  EXPECT_EQ(shell.expectations().size(), 501);
}

}  // namespace
