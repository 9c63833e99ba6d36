/*
 * Drives Stats through its counters, its sponsor message and its check of the linked PHP version,
 * then reads back what was stored, shown, opened or logged. The fixture installs in-memory
 * settings and recording objects through overrides, and the table tests put a new store in place
 * for each row. Alerts that an evaluation asks for appear only once the main thread runs its
 * queued jobs, so those tests drain it before they look. showSponsorEncouragement, by contrast, is
 * expected to finish within the call.
 */
#include "app/usage/stats.h"

#include "app/ui_interfaces/url_opener.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "base/settings/preferences.h"
#include "base/text/constants.h"
#include "support/captured_log.h"
#include "support/drain_main_thread.h"
#include "support/qt_printers.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_main_menu.h"
#include "support/recording_url_opener.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>

namespace {

// The upper end of the counters' type, where adding one more would overflow a signed integer.
constexpr qint64 largest = std::numeric_limits<qint64>::max();

class StatsTest : public testing::Test {
protected:
  // Both arguments are copied into the lambdas, so the returned Stats does not lean on the
  // caller's variables. Pass std::nullopt as `linked` to act out a machine without a linked PHP
  // version.
  Stats make(QString identifier = QStringLiteral("corvane"),
             std::optional<QString> linked = QStringLiteral("8.1")) {
    return Stats({[identifier] { return identifier; }, [linked] { return linked; }});
  }

  void store(const QString& key, const QVariant& value) { defaults->set(key, value); }
  // Tells a key that was never written (nullopt) from one that holds an empty value. The table of
  // linked versions relies on that difference.
  std::optional<QVariant> stored(const QString& key) const {
    const QVariantMap values = defaults->storedValues();
    return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
  }

  std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  // Declared after the pointers they are given: members are built from top to bottom and destroyed
  // in reverse, so each override ends before the member it was made from.
  ActiveUserDefaults::Override installedDefaults{defaults};
  ActiveAlertPresenter::Override installedAlerts{alerts};
  ActiveUrlOpener::Override installedOpener{opener};
  ActiveMainMenu::Override installedMenu{menu};
  // The same recorder is installed as main menu and as PHP switch, so calls made through either
  // one land in a single list, menu->calls().
  ActivePhpSwitch::Override installedSwitch{menu};
};

// The message is due from 7 launches or from 40 switches, and one of the two is enough: 6 with 39
// is still too soon, while 7 with 0 or 0 with 40 shows it. The beta check wins over the others:
// the last row is already seen and has zero counts, yet only the beta line is logged.
TEST_F(StatsTest, SponsorMessageRules) {
  const struct {
    const char* name;
    qint64 launched;
    qint64 switched;
    bool seen;
    const char* identifier;
    const char* logged;  // nullptr: the alert is shown and nothing is logged
  } cases[] = {
      {"too soon at the thresholds", 6, 39, false, "corvane",
       "It is too soon to see the sponsor message (launched 6 times, switched 39 times).\n"},
      {"never used", 0, 0, false, "corvane",
       "It is too soon to see the sponsor message (launched 0 times, switched 0 times).\n"},
      {"seventh launch", 7, 0, false, "corvane", nullptr},
      {"fortieth switch", 0, 40, false, "corvane", nullptr},
      {"counters at their largest", largest, largest, false, "corvane", nullptr},
      {"already seen", 100, 100, true, "corvane",
       "Awesome, the user has already seen the sponsor message.\n"},
      {"beta build", 100, 100, false, "corvane-beta",
       "Sponsor messages never apply to beta builds.\n"},
      {"beta before seen", 0, 0, true, "org.corvane.beta",
       "Sponsor messages never apply to beta builds.\n"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    // Without a new store, the seen flag written by a row that shows the alert would silence the
    // rows after it. The member is replaced as well as the override, so that `store` and `stored`
    // work on the same object as Stats.
    defaults = std::make_shared<InMemoryUserDefaults>();
    const ActiveUserDefaults::Override fresh(defaults);
    alerts = std::make_shared<RecordingAlertPresenter>();
    const ActiveAlertPresenter::Override freshAlerts(alerts);
    store(PreferenceKey::timesLaunched, entry.launched);
    store(PreferenceKey::timesSwitchedVersions, entry.switched);
    store(PreferenceKey::didSeeSponsorEncouragement, entry.seen);
    Stats stats = make(QString::fromLatin1(entry.identifier));
    CapturedLog log;
    stats.evaluateSponsorMessageShouldBeDisplayed();
    EXPECT_TRUE(alerts->alerts().empty()) << "the alert waits for a job of its own";
    ASSERT_TRUE(drainMainThread());
    // Read after the drain, so the text covers the evaluation and the queued job together.
    const std::string text = log.text();
    if (entry.logged) {
      EXPECT_EQ(text, entry.logged);
      EXPECT_TRUE(alerts->alerts().empty());
    } else {
      EXPECT_EQ(alerts->alerts().size(), 1u);
      // No answer was queued with answerWith in this test, and still the flag must be set once the
      // alert has been shown.
      EXPECT_EQ(stored(PreferenceKey::didSeeSponsorEncouragement), QVariant(true));
    }
  }
}

// Each of the three buttons sets the seen flag. Accepting also opens the donation page and logs a
// line, help opens the sponsor page, and skipping opens and logs nothing.
TEST_F(StatsTest, EverySponsorResponseMarksTheMessageSeen) {
  const struct {
    const char* name;
    AlertButtonRole press;
    QList<QUrl> opened;
    const char* logged;
  } cases[] = {
      {"accept",
       AlertButtonRole::primary,
       {Constants::donationUrl()},
       "The user is an absolute badass for choosing this option. Thank you.\n"},
      {"skip", AlertButtonRole::secondary, {}, ""},
      {"help", AlertButtonRole::tertiary, {Constants::sponsorUrl()}, ""},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    defaults = std::make_shared<InMemoryUserDefaults>();
    const ActiveUserDefaults::Override fresh(defaults);
    opener = std::make_shared<RecordingUrlOpener>();
    const ActiveUrlOpener::Override freshOpener(opener);
    alerts->answerWith({entry.press});
    Stats stats = make();
    CapturedLog log;
    stats.showSponsorEncouragement();
    EXPECT_EQ(log.text(), entry.logged);
    EXPECT_EQ(opener->opened(), entry.opened);
    EXPECT_EQ(stored(PreferenceKey::didSeeSponsorEncouragement), QVariant(true));
  }
  // The loop replaces the store and the opener but not `alerts`, so the alerts of all rows pile up
  // there and back() is the one from the last row.
  const BetterAlertContent& alert = alerts->alerts().back();
  EXPECT_TRUE(alert.tertiaryHasHelpStyle);
  EXPECT_EQ(alert.primary.text, "Sponsor Corvane");
  EXPECT_EQ(alert.secondary.text, "Not Now");
}

// The second evaluation comes before the first one's alert has been shown, so each could lead to
// an alert of its own, yet only one may appear. The third comes after the drain and takes the path
// that only logs.
TEST_F(StatsTest, TwoEvaluationsBeforeTheAlertShowItOnce) {
  store(PreferenceKey::timesLaunched, 7);
  Stats stats = make();
  stats.evaluateSponsorMessageShouldBeDisplayed();
  stats.evaluateSponsorMessageShouldBeDisplayed();
  ASSERT_TRUE(drainMainThread());
  EXPECT_EQ(alerts->alerts().size(), 1u);
  CapturedLog log;
  stats.evaluateSponsorMessageShouldBeDisplayed();
  ASSERT_TRUE(drainMainThread());
  EXPECT_EQ(log.text(), "Awesome, the user has already seen the sponsor message.\n");
  EXPECT_EQ(alerts->alerts().size(), 1u);
}

// An increment adds one until the largest value is reached and then leaves it there: largest - 1
// becomes largest, and largest stays instead of turning negative. An absent counter counts as
// zero, so its first increment stores 1.
TEST_F(StatsTest, CountersStopAtTheLargestValue) {
  const struct {
    const char* name;
    std::optional<qint64> before;
    qint64 after;
  } cases[] = {
      {"absent", {}, 1},
      {"zero", 0, 1},
      {"forty", 40, 41},
      {"one below the largest", largest - 1, largest},
      {"the largest", largest, largest},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    defaults = std::make_shared<InMemoryUserDefaults>();
    const ActiveUserDefaults::Override fresh(defaults);
    // The absent row has to write nothing: storing a 0 would make it the same test as the zero
    // row.
    if (entry.before) {
      store(PreferenceKey::timesLaunched, *entry.before);
      store(PreferenceKey::timesSwitchedVersions, *entry.before);
    }
    const Stats stats = make();
    stats.incrementLaunchCount();
    stats.incrementSuccessfulSwitchCount();
    EXPECT_EQ(Stats::timesLaunched(), entry.after);
    EXPECT_EQ(Stats::timesSwitchedVersions(), entry.after);
  }
}

// The linked version is remembered only when none is stored yet or the stored one is empty. On a
// mismatch, such as 8.0 stored and 8.1 linked, the stored 8.0 stays and the alert leaves the
// choice to the user. Without a linked version nothing is logged, shown or written.
TEST_F(StatsTest, LastLinkedVersionTable) {
  const struct {
    const char* name;
    std::optional<QString> last;
    std::optional<QString> linked;
    QString logged;
    bool mismatch;
    std::optional<QString> lastAfter;
  } cases[] = {
      {"first start",
       {},
       "8.1",
       "Persisting the currently linked PHP version (first time only).\n",
       false,
       "8.1"},
      {"stored empty", "", "8.1",
       "Persisting the currently linked PHP version (first time only).\n", false, "8.1"},
      {"the same", "8.1", "8.1", "Previously, the globally linked PHP version was: 8.1.\n", false,
       "8.1"},
      {"another one", "8.0", "8.1",
       "Previously, the globally linked PHP version was: 8.0.\n"
       "Currently, that version is: 8.1. This is a mismatch.\n",
       true, "8.0"},
      {"no linked version", "8.0", {}, "", false, "8.0"},
      {"nothing at all", {}, {}, "", false, {}},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    defaults = std::make_shared<InMemoryUserDefaults>();
    const ActiveUserDefaults::Override fresh(defaults);
    alerts = std::make_shared<RecordingAlertPresenter>();
    const ActiveAlertPresenter::Override freshAlerts(alerts);
    if (entry.last) {
      store(PreferenceKey::lastGlobalPhpVersion, *entry.last);
    }
    const Stats stats = make(QStringLiteral("corvane"), entry.linked);
    CapturedLog log;
    stats.evaluateLastLinkedPhpVersion();
    // Drained in the rows without a mismatch too, so that an alert queued there by mistake would
    // be counted.
    ASSERT_TRUE(drainMainThread());
    EXPECT_EQ(log.qText(), entry.logged);
    EXPECT_EQ(alerts->alerts().size(), entry.mismatch ? 1u : 0u);
    const std::optional<QVariant> after = stored(PreferenceKey::lastGlobalPhpVersion);
    EXPECT_EQ(after ? std::optional(after->toString()) : std::nullopt, entry.lastAfter);
  }
}

// Switching back asks the menu for 8.0 and leaves the stored 8.0 alone, while keeping the linked
// version stores 8.1 in its place.
TEST_F(StatsTest, MismatchAlertSwitchesBackOrStays) {
  store(PreferenceKey::lastGlobalPhpVersion, QStringLiteral("8.0"));
  alerts->answerWith({AlertButtonRole::primary});
  // The linked version comes first and the remembered one second. Both are text, so swapped
  // arguments would still compile.
  Stats::showVersionMismatchAlert("8.1", "8.0");
  ASSERT_TRUE(drainMainThread());
  EXPECT_EQ(menu->calls(), QStringList{"switchIfAvailable 8.0"});
  EXPECT_EQ(stored(PreferenceKey::lastGlobalPhpVersion), QVariant("8.0"));
  const BetterAlertContent& alert = alerts->alerts().back();
  EXPECT_EQ(alert.subtitle,
            "PHP 8.1 is linked now, but the version you last chose in Corvane was PHP 8.0.");
  EXPECT_EQ(alert.primary.text, "Switch Back to PHP 8.0");
  EXPECT_EQ(alert.tertiary.text, "Keep PHP 8.1");

  alerts->answerWith({AlertButtonRole::tertiary});
  Stats::showVersionMismatchAlert("8.1", "8.0");
  ASSERT_TRUE(drainMainThread());
  // This is still the one call from the first alert, since the recorder was not replaced in
  // between.
  EXPECT_EQ(menu->calls().size(), 1);
  EXPECT_EQ(stored(PreferenceKey::lastGlobalPhpVersion), QVariant("8.1"));

  CapturedLog log;
  // make() links 8.1 by default, which now equals the stored version, so the mismatch line must be
  // gone.
  make().evaluateLastLinkedPhpVersion();
  EXPECT_EQ(log.qText(), "Previously, the globally linked PHP version was: 8.1.\n");
}

}  // namespace
