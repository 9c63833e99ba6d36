#include "domain_list/domain_list_controller.h"

#include "app/active_notification_poster.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/process/active_shell.h"
#include "base/settings/preferences.h"
#include "base/text/localization.h"
#include "php/php_installation.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_notification_poster.h"
#include "support/recording_shell.h"
#include "valet/demo/fake_valet_proxy.h"
#include "valet/demo/fake_valet_site.h"
#include "valet/valet_interaction_error.h"
#include "valet/valet_interactor.h"

#include <QDir>
#include <QFileDialog>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

class ImmediateDelayedCalls : public DelayedCalls {
public:
  Handle callAfter(std::chrono::milliseconds delay, std::function<void()> call) override {
    // The spinner never starts; the pause after the work ends at once.
    if (delay < std::chrono::milliseconds(500)) {
      Jobs::onMainThread(std::move(call));
    }
    return ++next;
  }
  void cancel(Handle) override {}

private:
  Handle next = 0;
};

// Valet's operations for the tests: each is recorded, and a change is published in the test's
// own lists as the real interactor publishes it in Valet's.
class RecordingInteractor : public ValetInteractor {
public:
  explicit RecordingInteractor(DomainList::Domains& domains) : domains(domains) {}

  QStringList calls() const {
    const std::lock_guard lock(mutex);
    return recorded;
  }
  bool failToggle = false;

  void unlinkSite(const Site& site) override { record("unlink " + site->name); }
  void removeProxy(const Proxy& proxy) override { record("unproxy " + proxy->domain); }
  Site toggleSecureSite(const Site& site) override {
    record("secure " + site->name);
    if (failToggle) {
      throw ValetInteractionError(QStringLiteral("valet secure 'shop'"));
    }
    auto changed = site->clone();
    changed->secured = !site->secured;
    Jobs::onMainThreadAndWait([&] { domains.sites.replace(domains.sites.indexOf(site), changed); });
    return changed;
  }
  Site isolateSite(const Site& site, const QString& version) override {
    record("isolate " + site->name + " " + version);
    throw ValetInteractionError(QStringLiteral("valet isolate php@") + version);
  }

private:
  void record(const QString& call) {
    const std::lock_guard lock(mutex);
    recorded.append(call);
  }
  DomainList::Domains& domains;
  mutable std::mutex mutex;
  QStringList recorded;
};

struct ActionsFixture : testing::Test {
  DomainList::Domains domains{
      {std::make_shared<const FakeValetSite>(QStringLiteral("shop"), QStringLiteral("test"), false,
                                             QStringLiteral("/srv/it's $(rm -rf ~); `x`"), true,
                                             std::nullopt, QString()),
       std::make_shared<const FakeValetSite>(QStringLiteral("parked"), QStringLiteral("test"),
                                             false, QStringLiteral("/srv/parked"), false,
                                             std::nullopt, QString())},
      {std::make_shared<const FakeValetProxy>(QStringLiteral("mail"), QStringLiteral("local"),
                                              QStringLiteral("http://127.0.0.1:8025"), false)}};
  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  ActiveShell::Override shellOverride{shell};
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  ActiveAlertPresenter::Override alertsOverride{alerts};
  std::shared_ptr<RecordingNotificationPoster> poster =
      std::make_shared<RecordingNotificationPoster>();
  ActiveNotificationPoster::Override posterOverride{poster};
  std::shared_ptr<RecordingInteractor> interactor = std::make_shared<RecordingInteractor>(domains);
  ValetInteractor::Override interactorOverride{interactor};
  DomainListController controller{std::make_shared<ImmediateDelayedCalls>(),
                                  [this] { return domains; }};

  void select(int row) { controller.window().selectRow(row); }
  void settle() {
    pumpEventsUntil([this] { return !controller.window().busyLook().isBusy(); });
  }
};

TEST_F(ActionsFixture, OpenersQuoteTheFolderAsOneWord) {
  select(0);
  controller.actions().openInFinder();
  controller.actions().openInTerminal();
  ASSERT_TRUE(pumpEventsUntil([this] { return shell->commands().size() == 2; }));
  const QString quoted = QStringLiteral("'/srv/it'\\''s $(rm -rf ~); `x`'");
  QStringList commands = shell->commands();
  commands.sort();
  EXPECT_EQ(commands, (QStringList{QStringLiteral("cd -- ") + quoted +
                                       " && setsid -f x-terminal-emulator >/dev/null 2>&1",
                                   QStringLiteral("xdg-open ") + quoted}));

  select(2);  // a proxy has no folder to open
  controller.actions().openInFinder();
  QCoreApplication::processEvents();
  EXPECT_EQ(shell->commands().size(), 2);
}

TEST_F(ActionsFixture, ASecureToggleNotifiesAndSelectsTheChangedRowAgain) {
  select(0);
  controller.actions().toggleSecure();
  settle();
  EXPECT_EQ(interactor->calls(), QStringList{"secure shop"});
  ASSERT_EQ(poster->notifications().size(), 1U);
  EXPECT_TRUE(poster->notifications()[0].body.contains(QStringLiteral("shop.")));
  const auto selected = controller.window().selected();
  ASSERT_TRUE(selected);
  EXPECT_TRUE(selected->site()->secured);
  EXPECT_TRUE(outline(controller.menuFor(*selected)).contains(localized("domain_list.unsecure")));

  Preferences::shared().update(PreferenceName::notifyAboutSecureToggle, false);
  controller.actions().toggleSecure();
  settle();
  Preferences::shared().update(PreferenceName::notifyAboutSecureToggle, true);
  EXPECT_EQ(poster->notifications().size(), 1U);
  EXPECT_FALSE(controller.window().selected()->site()->secured);
}

TEST_F(ActionsFixture, AToggleValetDidNotMakeShowsTheCommandAndNotifiesNothing) {
  interactor->failToggle = true;
  select(0);
  controller.actions().toggleSecure();
  settle();
  ASSERT_EQ(alerts->alerts().size(), 1U);
  EXPECT_TRUE(alerts->alerts()[0].subtitle.contains(QStringLiteral("valet secure 'shop'")));
  EXPECT_TRUE(poster->notifications().empty());
}

TEST_F(ActionsFixture, UnlinkAsksFirstAndOnlyForALinkedSite) {
  select(1);
  controller.actions().unlinkSite();
  EXPECT_TRUE(alerts->sheets().empty());

  select(0);
  controller.actions().unlinkSite();
  ASSERT_EQ(alerts->sheets().size(), 1U);
  EXPECT_EQ(alerts->sheets()[0].messageText,
            localized(QStringLiteral("domain_list.confirm_unlink"), {QStringLiteral("shop")}));
  EXPECT_EQ(alerts->sheets()[0].secondButtonTitle, "Cancel");
  ASSERT_TRUE(pumpEventsUntil([this] { return !interactor->calls().isEmpty(); }));
  settle();
  EXPECT_EQ(interactor->calls(), QStringList{"unlink shop"});
}

TEST_F(ActionsFixture, TheProxyConfirmationNamesItsOwnTld) {
  alerts->answerWith({AlertButtonRole::secondary});  // declined: nothing runs after the test
  select(2);
  controller.actions().removeProxy();
  ASSERT_EQ(alerts->sheets().size(), 1U);
  EXPECT_EQ(
      alerts->sheets()[0].messageText,
      localized(QStringLiteral("domain_list.confirm_unproxy"), {QStringLiteral("mail.local")}));
}

TEST_F(ActionsFixture, IsolationFailureAndTheTerminalHint) {
  select(0);
  controller.actions().isolateSite(QStringLiteral("7.4"));
  settle();
  ASSERT_EQ(alerts->alerts().size(), 1U);
  EXPECT_TRUE(alerts->alerts()[0].description.contains(QStringLiteral("valet isolate php@7.4")));

  auto isolated = domains.sites[1]->clone();
  isolated->isolatedPhpVersion =
      std::make_shared<const PhpInstallation>(VersionNumber::make(QStringLiteral("7.4")));
  domains.sites[1] = isolated;
  controller.window().refreshDomains();
  select(1);
  controller.actions().useInTerminal();
  ASSERT_EQ(alerts->alerts().size(), 2U);
  EXPECT_EQ(alerts->alerts()[1].title,
            localized(QStringLiteral("domain_list.alerts_isolated_php_terminal.title"), {"7.4"}));
  EXPECT_EQ(alerts->alerts()[1].subtitle,
            localized(QStringLiteral("domain_list.alerts_isolated_php_terminal.subtitle"),
                      {"74", "7.4"}));
}

TEST_F(ActionsFixture, AnAddressThatIsNoUrlShowsTheAlertAndOpensNothing) {
  QList<QUrl> opened;
  controller.actions().openUrl = [&](const QUrl& url) { opened.append(url); };
  select(2);
  controller.actions().openInBrowser();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://mail.local")));
  EXPECT_TRUE(alerts->alerts().empty());

  // Without Valet's configuration a site has no address.
  select(0);
  controller.actions().openInBrowser();
  EXPECT_EQ(opened.size(), 1);
  ASSERT_EQ(alerts->alerts().size(), 1U);
  EXPECT_EQ(alerts->alerts()[0].title, localized("domain_list.alert.invalid_folder_name"));
}

// The picker starts in the home folder, wherever the application was started from.
TEST_F(ActionsFixture, TheFolderPickerOpensInTheHomeFolder) {
  const QTemporaryDir home;
  const QTemporaryDir startedIn;
  ASSERT_TRUE(home.isValid() && startedIn.isValid());
  const QByteArray realHome = qgetenv("HOME");
  const QString realCurrent = QDir::currentPath();
  qputenv("HOME", home.path().toLocal8Bit());
  QDir::setCurrent(startedIn.path());

  controller.showFolderPicker();
  auto* picker = controller.window().findChild<QFileDialog*>();

  qputenv("HOME", realHome);
  QDir::setCurrent(realCurrent);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->directory().absolutePath(), QDir(home.path()).absolutePath());
  picker->reject();
}

}  // namespace
