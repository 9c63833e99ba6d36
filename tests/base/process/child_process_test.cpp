/*
 * Runs real bash and ls children through ChildProcess and checks the decoded output, the exit code
 * or signal, the time-out flag and what is left in the process table. Two tests feed
 * Utf8StreamDecoder by hand; the others build a child, mostly with script(), set its handler,
 * variables and time limits, and then call run(). Where a process or descriptor could stay behind,
 * ProcessWatch is asked afterwards. Tests about leftovers use sleeps much longer than the time
 * they allow, so waiting for the wrong thing breaks a bound.
 */
#include "base/process/child_process.h"
#include "base/process/utf8_stream_decoder.h"
#include "support/captured_log.h"
#include "support/process_watch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const QString bash = QStringLiteral("/bin/bash");

// Bash gets the whole text as the single argument after -c, so no other shell reads it first and
// the quoting in a test is exactly what bash parses.
ChildProcess script(const QString& text) {
  return ChildProcess(bash, {QStringLiteral("-c"), text});
}

struct Chunk {
  QString text;
  ShellStream stream;
};

// --- decoding ---------------------------------------------------------------------------------

TEST(Utf8StreamDecoderTest, EverySplitOfMixedTextDecodesAsTheWhole) {
  // Eleven bytes: one for a, three for €, two for ü, four for the emoji and one for z. The cuts
  // run from 0 to 11, both ends included, so an empty piece is tried too; a cut at 2 leaves one
  // byte of € in the first piece.
  const QByteArray bytes = QStringLiteral("a€ü😀z").toUtf8();
  for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    Utf8StreamDecoder decoder;
    QString text = decoder.decode(bytes.first(cut));
    text += decoder.decode(bytes.sliced(cut));
    text += decoder.finish();
    EXPECT_EQ(text, QStringLiteral("a€ü😀z"));
  }
}

TEST(Utf8StreamDecoderTest, BadBytesBecomeReplacementsAndNothingAroundThemIsLost) {
  struct Case {
    std::vector<QByteArray> pieces;
    QString expected;
  };
  const QString bad(QChar::ReplacementCharacter);
  // Each byte of a broken sequence counts by itself: e2 82 without its third byte gives two
  // replacements, not one. The first literal is written in two parts because a hex escape takes
  // every hex digit after it, and b is one.
  const std::vector<Case> cases = {
      {{"a\xff"
        "b"},
       "a" + bad + "b"},
      // A sequence cut short, then plain text in the next piece: the text stays.
      {{"a\xe2\x82", "zy"}, "a" + bad + bad + "zy"},
      {{"a\xe2\x82", "z"}, "a" + bad + bad + "z"},
      // Unfinished at the end of the stream.
      {{"ok\xf0\x9f"}, "ok" + bad + bad},
      // A byte order mark is content, at the start as anywhere else.
      {{"\xef\xbb\xbfx"}, QString(QChar(0xFEFF)) + "x"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.expected.toStdString());
    Utf8StreamDecoder decoder;
    QString text;
    for (const QByteArray& piece : entry.pieces) {
      text += decoder.decode(piece);
    }
    text += decoder.finish();
    EXPECT_EQ(text, entry.expected);
  }
}

TEST(ChildProcessTest, CharacterSplitBetweenTwoWritesArrivesWholeInOneChunk) {
  // Octal 342 202 254 are the three bytes of €. The pause makes the first two arrive alone, and
  // 377 can occur nowhere in UTF-8, so it must become a replacement.
  ChildProcess child =
      script(QStringLiteral("printf '\\342\\202'; sleep 0.3; printf '\\254!\\377'"));
  std::vector<QString> chunks;
  child.setChunkHandler([&](const QString& chunk, ShellStream) { chunks.push_back(chunk); });
  const ChildProcessResult result = child.run();
  EXPECT_EQ(result.out, QStringLiteral("€!") + QChar(QChar::ReplacementCharacter));
  ASSERT_FALSE(chunks.empty());
  // Two bytes passed on at once would have made the first chunk start with replacements; they have
  // to be kept until the third arrives.
  EXPECT_TRUE(chunks.front().startsWith(QStringLiteral("€")));
}

// --- launching --------------------------------------------------------------------------------

TEST(ChildProcessTest, ReportsHowTheChildEnded) {
  struct Case {
    const char* command;
    int exitCode;
    int signal;
  };
  // A child ended by a signal has no exit code, which reads as -1; one that exits by itself has
  // signal 0. The last command makes bash kill its own process.
  for (const Case& entry :
       {Case{"exit 0", 0, 0}, Case{"exit 3", 3, 0}, Case{"kill -9 $$", -1, 9}}) {
    SCOPED_TRACE(entry.command);
    const FinishedProcess process = script(QString::fromUtf8(entry.command)).run().process;
    EXPECT_TRUE(process.launched);
    EXPECT_EQ(process.exitCode, entry.exitCode);
    EXPECT_EQ(process.terminationSignal, entry.signal);
  }
}

TEST(ChildProcessTest, AMissingOrNonExecutableProgramIsNotLaunched) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString plainFile = folder.filePath(QStringLiteral("plain"));
  QFile(plainFile).open(QIODevice::WriteOnly);
  for (const QString& path : {folder.filePath(QStringLiteral("missing")), plainFile}) {
    SCOPED_TRACE(path.toStdString());
    const ChildProcessResult result = ChildProcess(path, {}).run();
    EXPECT_FALSE(result.process.launched);
    EXPECT_FALSE(result.process.succeeded());
    EXPECT_TRUE(result.out.isEmpty());
  }
  EXPECT_TRUE(ProcessWatch::hasNoChildren());
}

// Half of a surrogate pair becomes another character on the way to UTF-8: the child would get
// a command other than the one built, so none runs.
TEST(ChildProcessTest, ACommandThatWouldChangeOnItsWayToUtf8IsNotRun) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Each command would create this file, so its absence proves that none ran, whatever the result
  // says.
  const QString marker = folder.filePath(QStringLiteral("ran"));
  const QString lone = QString(QChar(0xD800)) + QLatin1Char('x');
  const struct {
    const char* name;
    QString program;
    QStringList arguments;
    std::optional<QString> variable;
  } cases[] = {
      {"in an argument",
       bash,
       {QStringLiteral("-c"), QStringLiteral("touch '%1'; : ").arg(marker) + lone},
       {}},
      {"in the program",
       bash + lone,
       {QStringLiteral("-c"), QStringLiteral("touch '%1'").arg(marker)},
       {}},
      {"in a variable",
       bash,
       {QStringLiteral("-c"), QStringLiteral("touch '%1'").arg(marker)},
       lone},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ChildProcess child(test.program, test.arguments);
    if (test.variable) {
      child.setEnvironmentVariable(QStringLiteral("CORVANE_TEST_VALUE"), *test.variable);
    }
    CapturedLog log;
    const ChildProcessResult result = child.run();
    EXPECT_FALSE(result.process.launched);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_THAT(log.text(), testing::HasSubstr("[E] Refused to run"));
  }
  // A character outside the basic plane is a whole pair and passes as it is.
  const ChildProcessResult paired =
      script(QStringLiteral("printf %s \U0001F600; touch '%1'").arg(marker)).run();
  EXPECT_TRUE(paired.process.succeeded());
  EXPECT_EQ(paired.out, QString::fromUtf8("\U0001F600"));
  EXPECT_TRUE(ProcessWatch::hasNoChildren());
}

// The child gets every byte of a whole text: a byte-order mark at its start and noncharacters are
// characters like any other.
TEST(ChildProcessTest, AnArgumentOfWholeUtf16ReachesTheChildByteForByte) {
  for (const QString& value :
       {QChar(0xFEFF) + QStringLiteral("shop"), QString::fromUtf8("a\xEF\xBF\xBF\xEF\xB7\x90z")}) {
    SCOPED_TRACE(value.toUtf8().toHex().toStdString());
    CapturedLog log;
    // After -c bash takes the next argument as $0, so the underscore fills that place and the
    // value becomes $1. od and tr turn what arrived into bare hex, for shop 73686f70, to compare
    // with toHex().
    const ChildProcessResult result =
        ChildProcess(bash, {QStringLiteral("-c"),
                            QStringLiteral("printf %s \"$1\" | od -An -tx1 | tr -d ' \\n'"),
                            QStringLiteral("_"), value})
            .run();
    EXPECT_TRUE(result.process.succeeded());
    EXPECT_EQ(result.out, QString::fromLatin1(value.toUtf8().toHex()));
    EXPECT_EQ(log.text(), "");
  }
  EXPECT_TRUE(ProcessWatch::hasNoChildren());
}

TEST(ChildProcessTest, StartsInItsOwnSessionWithNullInputAndOnlyItsThreeStreams) {
  // The fields of stat are pid, command name, state, parent, group and session; read keeps the
  // first, fifth and sixth. The name is bash, without a space, so the fields do not shift.
  const ChildProcessResult session =
      script(QStringLiteral("read -r pid _ _ _ group sid _ < /proc/$$/stat; echo $pid $group $sid; "
                            "readlink /proc/$$/fd/0"))
          .run();
  const QStringList lines = session.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  const QStringList ids = lines[0].split(QLatin1Char(' '));
  ASSERT_EQ(ids.size(), 3);
  EXPECT_EQ(ids[1], ids[0]);  // leads its own process group...
  EXPECT_EQ(ids[2], ids[0]);  // ...in a session of its own
  EXPECT_EQ(lines[1], QStringLiteral("/dev/null"));

  // ls holds 0, 1 and 2, plus the one it opens to read the folder: no pipe end of ours leaked.
  const ChildProcessResult listing =
      ChildProcess(QStringLiteral("/bin/ls"), {QStringLiteral("/proc/self/fd")}).run();
  EXPECT_EQ(listing.out, QStringLiteral("0\n1\n2\n3\n"));
}

TEST(ChildProcessTest, ExtraVariablesJoinTheInheritedEnvironment) {
  // Bash adds one to SHLVL as it starts, so the 41 set below comes out as 42 if it replaced the
  // inherited value. ONE is set twice and the later value counts; HOME is not set and must be
  // inherited.
  ChildProcess child = script(QStringLiteral("printf '%s|%s|%s' \"$ONE\" \"$HOME\" \"$SHLVL\""));
  child.setEnvironmentVariable(QStringLiteral("ONE"), QStringLiteral("first"));
  child.setEnvironmentVariable(QStringLiteral("ONE"), QStringLiteral("a b"));
  child.setEnvironmentVariable(QStringLiteral("SHLVL"), QStringLiteral("41"));
  EXPECT_EQ(child.run().out,
            QStringLiteral("a b|") + qEnvironmentVariable("HOME") + QStringLiteral("|42"));
}

// --- time-out ---------------------------------------------------------------------------------

TEST(ChildProcessTest, TimeOutEndsTheWholeGroupEvenAGrandchildThatIgnoresSigterm) {
  // The inner shell ignores SIGTERM and its sleep inherits that, so only SIGKILL after the grace
  // period ends them. The outer shell prints the background process's id, then waits for it and so
  // runs into the time-out.
  ChildProcess child =
      script(QStringLiteral("bash -c \"trap '' TERM; sleep 30\" & echo $!; echo late; wait"));
  child.setTimeout(300ms);
  child.setKillGracePeriod(200ms);
  const auto started = std::chrono::steady_clock::now();
  const ChildProcessResult result = child.run();
  const auto took = std::chrono::steady_clock::now() - started;

  EXPECT_TRUE(result.timedOut);
  EXPECT_TRUE(result.process.launched);
  // toInt() gives 0 for a line that is no number, which the assertion below catches before 0 is
  // used as a process id.
  const pid_t grandchild = result.out.split(QLatin1Char('\n')).first().toInt();
  ASSERT_GT(grandchild, 0);
  EXPECT_FALSE(ProcessWatch::runs(grandchild));
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 10s);
  EXPECT_TRUE(ProcessWatch::hasNoChildren());
}

TEST(ChildProcessTest, AChildThatEndsInTimeIsNotTimedOut) {
  ChildProcess child = script(QStringLiteral("echo done"));
  child.setTimeout(20s);
  const ChildProcessResult result = child.run();
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.out, QStringLiteral("done\n"));
  EXPECT_EQ(result.process.exitCode, 0);
}

TEST(ChildProcessTest, ADetachedProcessHoldingTheOutputNeitherTimesOutNorIsWaitedFor) {
  // setsid takes the sleep out of the child's session while it still holds the output pipe, for 4
  // seconds and thus past the time-out. run() has to go by the end of the child, not by the end of
  // the pipe.
  ChildProcess child = script(QStringLiteral("echo done; setsid sleep 4 &"));
  child.setTimeout(1500ms);
  const auto started = std::chrono::steady_clock::now();
  CapturedLog log(Log::Verbosity::performance);
  const ChildProcessResult result = child.run();
  const auto took = std::chrono::steady_clock::now() - started;

  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.out, QStringLiteral("done\n"));
  EXPECT_EQ(result.process.exitCode, 0);
  EXPECT_LT(took, 1500ms);
  EXPECT_TRUE(log.qText().contains(QStringLiteral("left its session")));
}

TEST(ChildProcessTest, WithoutATimeOutALeftoverOfItsOwnGroupIsStoppedOnceTheChildHasEnded) {
  // A script has no job control, so the background sleep stays in the child's process group, where
  // it can be found and stopped although no time-out is set.
  ChildProcess child = script(QStringLiteral("sleep 30 & echo $!"));
  const auto started = std::chrono::steady_clock::now();
  const ChildProcessResult result = child.run();
  const auto took = std::chrono::steady_clock::now() - started;

  EXPECT_FALSE(result.timedOut);
  const pid_t leftover = result.out.trimmed().toInt();
  ASSERT_GT(leftover, 0);
  EXPECT_FALSE(ProcessWatch::runs(leftover));
  EXPECT_LT(took, 10s);
  EXPECT_TRUE(ProcessWatch::hasNoChildren());
}

TEST(ChildProcessTest, OutputWrittenJustAfterTheChildsEndIsKept) {
  // The outer shell ends right after early, while the subshell writes 50 ms later. What is left of
  // the group must get a moment before it is stopped, or late would be lost.
  const ChildProcessResult result =
      script(QStringLiteral("(sleep 0.05; echo late) & echo early")).run();
  EXPECT_EQ(result.out, QStringLiteral("early\nlate\n"));
}

// --- hygiene ----------------------------------------------------------------------------------

TEST(ChildProcessTest, ManyRunsLeaveNoDescriptorAndNoZombieBehind) {
  const int before = ProcessWatch::openDescriptorCount();
  // Each round covers a normal end, a time-out and a failed launch, so one descriptor lost per
  // round in any of them adds up to 40.
  for (int round = 0; round < 40; ++round) {
    script(QStringLiteral("echo out; echo err >&2")).run();
    ChildProcess quick = script(QStringLiteral("sleep 5"));
    quick.setTimeout(1ms);
    quick.setKillGracePeriod(100ms);
    EXPECT_TRUE(quick.run().timedOut);
    ChildProcess(QStringLiteral("/nonexistent/program"), {}).run();
  }
  EXPECT_EQ(ProcessWatch::openDescriptorCount(), before);
  EXPECT_TRUE(ProcessWatch::hasNoChildren());
}

TEST(ChildProcessTest, RunsOnSeveralThreadsAtOnceKeepTheirOutputApart) {
  const int before = ProcessWatch::openDescriptorCount();
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int thread = 0; thread < 8; ++thread) {
    threads.emplace_back([thread, &wrong] {
      for (int round = 0; round < 10; ++round) {
        const QString expected = QStringLiteral("%1-%2").arg(thread).arg(round);
        ChildProcess child = script(QStringLiteral("printf %s \"$WHO\"; printf x >&2"));
        child.setEnvironmentVariable(QStringLiteral("WHO"), expected);
        const ChildProcessResult result = child.run();
        if (result.out != expected || result.err != QStringLiteral("x")) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(wrong.load(), 0);
  // Counted only after the joins, since a run in progress has pipes open.
  EXPECT_EQ(ProcessWatch::openDescriptorCount(), before);
  EXPECT_TRUE(ProcessWatch::hasNoChildren());
}

TEST(ChildProcessTest, AThrowingChunkHandlerStillLeavesTheChildReaped) {
  ChildProcess child = script(QStringLiteral("echo first; sleep 30"));
  child.setChunkHandler([](const QString&, ShellStream) { throw std::runtime_error("stop"); });
  // The child still has its 30 seconds of sleep ahead when the handler throws. The check below
  // runs while child still exists, so run() itself has to end and reap the process, not the
  // destructor.
  EXPECT_THROW(child.run(), std::runtime_error);
  EXPECT_TRUE(ProcessWatch::hasNoChildren());
}

}  // namespace
