/*
 * Checks how the application delegate starts: which arguments raise the log verbosity, what its
 * construction logs, and what happens once launching has finished. The launch test replaces the
 * shell and the notification permission through scoped overrides, so neither the real command nor
 * the real permission request runs. It then pumps events until the startup callback has run, and
 * compares what the doubles and the captured log have recorded.
 */
#include "app/app_delegate.h"

#include "app/app.h"
#include "base/log.h"
#include "base/notifications/notification_permission.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "support/captured_log.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "support/recording_shell.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The argument counts at any position, the first included, but only as the whole text "--v":
// another case, a leading blank, a value or a further letter does not match.
TEST(AppDelegateTest, OnlyTheExactArgumentRaisesTheVerbosity) {
  const struct {
    QStringList arguments;
    bool raises;
  } cases[] = {
      {{"corvane", "--v"}, true}, {{"--v"}, true},
      {{"corvane"}, false},       {{"corvane", "-v"}, false},
      {{"--verbose"}, false},     {{"--v=1"}, false},
      {{"--V"}, false},           {{" --v"}, false},
      {{"--vv"}, false},          {{}, false},
      {{"x", "--v", "y"}, true},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.arguments.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(AppDelegate::asksForExtraVerbosity(entry.arguments), entry.raises);
  }
}

TEST(AppDelegateTest, ConstructionSetsTheLevelAndPrintsTheBanner) {
  const QString separator(34, QLatin1Char('='));
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "with --v" : "without --v");
    // The capture starts at the error level, which neither round expects afterwards, so the level
    // seen below must come from the constructor.
    CapturedLog log(Log::Verbosity::error);
    const AppDelegate delegate(
        verbose ? QStringList{"corvane", "--v"} : QStringList{"corvane", "--v=1"}, {});
    EXPECT_EQ(Log::shared().verbosity(),
              verbose ? Log::Verbosity::performance : Log::Verbosity::info);
    QStringList expected{separator, "CORVANE", "Version " + App::version(), separator};
    if (verbose) {
      expected.prepend("Extra verbose mode has been activated.");
    }
    EXPECT_EQ(log.qText(), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Addresses are compared, as the delegate must refer to the shared objects and not hold copies
    // of them.
    EXPECT_EQ(&delegate.state, &App::shared());
    EXPECT_EQ(&delegate.logger, &Log::shared());
  }
}

class AnsweringPermission : public NotificationPermission {
public:
  AnsweringPermission(bool granted, std::optional<QString> error)
      : granted(granted), error(std::move(error)) {}
  // Answers inside the call, before it returns, so the test need not wait for the permission's
  // reply.
  void requestAlertPermission(Answer answer) override {
    ++requests;
    answer(granted, error);
  }
  bool granted;
  std::optional<QString> error;
  int requests = 0;
};

TEST(AppDelegateTest, FinishedLaunchingAsksPermissionThenStartsUpWithTheLoginName) {
  const auto shell = std::make_shared<RecordingShell>();
  // The reply has a line break on either side, while the test expects the bare name: the output
  // must be trimmed on its way to Paths.
  shell->setAnswer(QStringLiteral("id -un"), {QStringLiteral("\nmarlene\n"), {}});
  const ActiveShell::Override installedShell(shell);
  const auto permission =
      std::make_shared<AnsweringPermission>(false, QStringLiteral("The centre is away."));
  const ActiveNotificationPermission::Override installedPermission(permission);

  std::optional<QString> userAtStartup;
  bool onMainThread = false;
  AppDelegate delegate({}, [&] {
    userAtStartup = Paths::shared().userName();
    onMainThread = Jobs::isMainThread();
  });
  // Made after the delegate, whose constructor sets the level itself and prints the banner.
  // Neither would fit the exact log compared at the end.
  CapturedLog log(Log::Verbosity::warning);
  delegate.applicationDidFinishLaunching();
  EXPECT_EQ(permission->requests, 1);
  // The callback may run after applicationDidFinishLaunching() has returned. The ASSERT ends the
  // test on a timeout, before the empty optional would be dereferenced.
  ASSERT_TRUE(pumpEventsUntil([&] { return userAtStartup.has_value(); }));
  EXPECT_EQ(*userAtStartup, QStringLiteral("marlene"));
  EXPECT_TRUE(onMainThread);
  EXPECT_EQ(shell->commands(), QStringList{"id -un"});
  EXPECT_EQ(log.qText(),
            "[W] Corvane does not have permission to show notifications.\n"
            "[E] Corvane encounted an error determining notification permissions:\n"
            "[E] The centre is away.\n");
}

TEST(AppDelegateTest, NotificationsInFrontShowAsBanners) {
  EXPECT_EQ(AppDelegate::willPresentNotification(), 16);
}

}  // namespace
