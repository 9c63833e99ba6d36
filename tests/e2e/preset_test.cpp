/*
 * Applies presets to the fake prefix and asks the linked PHP, through its own commands, what
 * really changed. The fixture fills the shared Valet and PHP environment first, because the
 * applier is handed nothing but the preset. Applying a preset also records a rollback preset with
 * the earlier values, and each test applies that one in turn to return to the start. Both the
 * reported settings and the bytes of the ini files are compared.
 */
#include "end_to_end_test.h"

#include "base/jobs/jobs.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/process/real_command.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "php/active_php_installation.h"
#include "php/php_env.h"
#include "php/preset_applier.h"
#include "php/preset_helper.h"
#include "support/pump_events.h"
#include "valet/valet.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString php(const QStringList& arguments) {
  return RealCommand().execute(Paths::php(), arguments, false);
}

// The key lands between single quotes in PHP code, so it has to be a plain setting name.
QString iniGet(const QString& key) {
  return php({QStringLiteral("-r"), QStringLiteral("echo ini_get('%1');").arg(key)});
}

// "php -m" prints one module per line, and whole lines are compared, so a longer name containing
// "calendar" does not count.
bool loadsCalendar() {
  return php({QStringLiteral("-m")})
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
      .contains(QStringLiteral("calendar"));
}

// A failed open is reported but does not end the test, since ASSERT needs a function returning
// void; the result is then empty.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// What the linked PHP reports about the three things a preset sets.
struct Reported {
  QString version;
  QString memoryLimit;
  QString timezone;
  bool calendar;

  bool operator==(const Reported&) const = default;
};

// GoogleTest finds this by its name and argument type and prints the fields instead of raw bytes
// when a comparison fails.
void PrintTo(const Reported& reported, std::ostream* out) {
  *out << reported.version.toStdString() << ", memory_limit " << reported.memoryLimit.toStdString()
       << ", " << reported.timezone.toStdString() << ", calendar "
       << (reported.calendar ? "loaded" : "not loaded");
}

// Starts four processes on each call, so the answer is the state of that moment. The version is
// compared without a line end, unlike the raw output of php-config.
Reported reported() {
  return {RealCommand().execute(Paths::phpConfig(), {QStringLiteral("--version")}, true),
          iniGet(QStringLiteral("memory_limit")), iniGet(QStringLiteral("date.timezone")),
          loadsCalendar()};
}

// The shared PHP environment and Valet of a running application, detected from the fake prefix.
class PresetTest : public EndToEndTest {
protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    Valet& valet = Valet::shared();
    valet.setVersion(VersionNumber::make(
        ActiveShell::shared()->capture(Paths::valet() + QStringLiteral(" --version")).out));
    // The features follow from the version, so they are evaluated after it is set and before the
    // detection uses this Valet.
    valet.evaluateFeatureSupport();
    PhpEnv& environment = PhpEnv::shared();
    environment.determinePhpAlias();
    environment.detectPhpVersions(valet);
    environment.setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
    // The rollback preset is shared state, so one left by an earlier test is dropped.
    PresetHelper::setRollbackPreset(std::nullopt);
  }

  // Applies as the menu does, in a background job, running the main thread's jobs meanwhile.
  static void apply(const Preset& preset) {
    // The job gets its own copy of the preset and does not depend on the caller's reference.
    auto done = Jobs::run([preset] { PresetApplier().apply(preset); });
    ASSERT_TRUE(pumpEventsUntilReady(done));
    done.get();
  }

  std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
  ActiveUserDefaults::Override defaultsGuard{defaults};
};

TEST_F(PresetTest, aPresetSwitchesSetsAndTogglesAndItsRevertBringsItAllBack) {
  const Reported before = reported();
  ASSERT_EQ(before, (Reported{QStringLiteral("8.2.15"), QStringLiteral("-1"), QStringLiteral("UTC"),
                              true}));
  // The path is 8.1's, because the switch comes first and the preset's changes then go to the
  // newly linked version.
  const QString calendar81 =
      FakeHomebrew::confDPath(QStringLiteral("8.1"), QStringLiteral("ext-calendar.ini"));

  apply(Preset{QStringLiteral("Lean 8.1"),
               QStringLiteral("8.1"),
               {{QStringLiteral("calendar"), false}},
               {{QStringLiteral("memory_limit"), QStringLiteral("768M")},
                {QStringLiteral("date.timezone"), QStringLiteral("Europe/Amsterdam")}}});

  EXPECT_EQ(reported(), (Reported{QStringLiteral("8.1.27"), QStringLiteral("768M"),
                                  QStringLiteral("Europe/Amsterdam"), false}));
  EXPECT_EQ(FakeHomebrew::linkedVersion(), QStringLiteral("8.1"));
  EXPECT_TRUE(
      FakeHomebrew::callTexts().contains(QStringLiteral("brew link php@8.1 --overwrite --force")));
  // Switching an extension off puts "; " before its line and leaves the rest of the file as it
  // was.
  EXPECT_EQ(bytesOf(calendar81), "[calendar]\n; extension=\"calendar.so\"\n");
  // What 8.2 had, read before the switch.
  EXPECT_EQ(bytesOf(PresetHelper::revertSnapshotPath()),
            R"({"configuration":{"date.timezone":"UTC","memory_limit":"-1"},)"
            R"("extensions":{"calendar":true},"name":"AutomaticRevertSnapshot","php":"8.2"})");
  // Copied out before the next apply, which may record a rollback of its own.
  const std::optional<Preset> revert = PresetHelper::rollbackPreset();
  ASSERT_TRUE(revert);

  testing::internal::CaptureStdout();
  apply(*revert);
  const std::string log = testing::internal::GetCapturedStdout();

  EXPECT_EQ(reported(), before);
  // 8.2's files still hold the recorded values: writing them again is no failure.
  EXPECT_EQ(log.find("[E]"), std::string::npos) << log;
  EXPECT_EQ(FakeHomebrew::linkedVersion(), QStringLiteral("8.2"));
  // The revert must reach the shared environment as well as the link, or the application would go
  // on showing 8.1.
  EXPECT_EQ(PhpEnv::shared().currentInstall()->version()->shortText(), QStringLiteral("8.2"));
  EXPECT_FALSE(PhpEnv::shared().isBusy);
  // The new version's files keep the preset's values: the revert undoes what 8.2 lost.
  EXPECT_EQ(bytesOf(calendar81), "[calendar]\n; extension=\"calendar.so\"\n");
}

TEST_F(PresetTest, aPresetWithoutVersionChangesTheLinkedVersionsFilesAndTheRevertRestoresThem) {
  const QString phpIni = FakeHomebrew::iniPath(QStringLiteral("8.2"));
  const QString calendarIni =
      FakeHomebrew::confDPath(QStringLiteral("8.2"), QStringLiteral("ext-calendar.ini"));
  const QByteArray phpIniBefore = bytesOf(phpIni);
  const QByteArray calendarBefore = bytesOf(calendarIni);
  const Reported before = reported();
  // The start state is read and the recorded calls are dropped before the apply, so the list below
  // holds its commands alone.
  FakeHomebrew::clearCalls();

  apply(Preset{QStringLiteral("Small"),
               std::nullopt,
               {{QStringLiteral("calendar"), false}},
               {{QStringLiteral("memory_limit"), QStringLiteral("64M")}}});

  EXPECT_EQ(reported(), (Reported{before.version, QStringLiteral("64M"), before.timezone, false}));
  // No switch; the linked version's PHP-FPM restarted, and done before the apply returned.
  const QStringList restartOnly{QStringLiteral("sudo brew services restart php@8.2")};
  // The whole list is compared, so a stray link or a second restart would fail here.
  EXPECT_EQ(FakeHomebrew::callTexts(), restartOnly);
  FakeHomebrew::clearCalls();

  // Relies on the apply above having stored a rollback; dereferencing an empty optional is
  // undefined.
  apply(*PresetHelper::rollbackPreset());

  EXPECT_EQ(reported(), before);
  // The revert gives back the exact bytes, so comments and spacing in both files survive the round
  // trip, not just the values.
  EXPECT_EQ(bytesOf(phpIni), phpIniBefore);
  EXPECT_EQ(bytesOf(calendarIni), calendarBefore);
  EXPECT_EQ(FakeHomebrew::callTexts(), restartOnly);
}

}  // namespace
