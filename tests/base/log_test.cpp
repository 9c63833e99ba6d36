/*
 * Checks which lines the shared log prints to standard output at each verbosity, and their exact
 * form. One parameterised test writes a line of each kind and compares the whole captured output.
 * The log is shared by the whole process, so both tests set the level back at their end.
 */
#include "base/log.h"

#include <gtest/gtest.h>

namespace {

struct LevelCase {
  Log::Verbosity level;
  const char* expected;
  const char* name;
};

// The case's name, so that a failure names the case and not its bytes.
void PrintTo(const LevelCase& c, std::ostream* out) {
  *out << c.name;
}

class LogLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(LogLevelTest, WritesOnlyWhatTheLevelAllows) {
  const Log::Verbosity before = Log::shared().verbosity();
  Log::shared().setVerbosity(GetParam().level);
  testing::internal::CaptureStdout();
  Log::error(QStringLiteral("e"));
  Log::warning(QStringLiteral("w"));
  Log::info(QStringLiteral("i"));
  Log::performance(QStringLiteral("p"));
  const std::string written = testing::internal::GetCapturedStdout();
  Log::shared().setVerbosity(before);
  EXPECT_EQ(written, GetParam().expected);
}

// Each level keeps the lines of the one before it and adds its own; info lines carry no tag.
INSTANTIATE_TEST_SUITE_P(
    Levels, LogLevelTest,
    testing::Values(LevelCase{Log::Verbosity::error, "[E] e\n", "error"},
                    LevelCase{Log::Verbosity::warning, "[E] e\n[W] w\n", "warning"},
                    LevelCase{Log::Verbosity::info, "[E] e\n[W] w\ni\n", "info"},
                    LevelCase{Log::Verbosity::performance, "[E] e\n[W] w\ni\n[P] p\n",
                              "performance"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogTest, StartsAtWarningAndWritesAnEmptyInfoLine) {
  // Holds only as long as the tests that ran earlier in this process have put the level back.
  EXPECT_EQ(Log::shared().verbosity(), Log::Verbosity::warning);
  Log::shared().setVerbosity(Log::Verbosity::info);
  testing::internal::CaptureStdout();
  Log::info(QString());
  Log::info(QStringLiteral("[OK] tags pass through, ünïcode too"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n[OK] tags pass through, ünïcode too\n");
  Log::shared().setVerbosity(Log::Verbosity::warning);
}

}  // namespace
