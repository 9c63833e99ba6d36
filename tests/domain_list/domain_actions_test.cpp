/*
 * Drives DomainListController and its actions over a few entries held in memory, with recorders in
 * place of Valet, the shell, alerts and notifications. A test selects a row, calls an action, lets
 * events run until the window is no longer busy, and then reads the recorders and the selected
 * row. The fixture's domains are the shared state: RecordingInteractor changes them on the main
 * thread, and the controller gets a copy each time it asks for them. Since Valet's work runs
 * beside the main thread, its results may be read only after events have been pumped.
 */
#include "domain_list/domain_list_controller.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/notifications/active_notification_poster.h"
#include "base/process/active_shell.h"
#include "base/settings/preferences.h"
#include "base/text/localization.h"
#include "domain_list/add_site_sheet.h"
#include "domain_list/domain_table_model.h"
#include "launchers/active_application_launcher.h"
#include "launchers/application.h"
#include "php/php_installation.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "support/recorded_events.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_notification_poster.h"
#include "support/recording_shell.h"
#include "valet/demo/fake_valet_proxy.h"
#include "valet/demo/fake_valet_site.h"
#include "valet/valet_interaction_error.h"
#include "valet/valet_interactor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace std::chrono_literals;

// Decides by the delay alone: a call due in less than 500 ms is handed to the main thread without
// waiting, one due in exactly 500 ms or later is dropped for good.
class ImmediateDelayedCalls : public DelayedCalls {
public:
  Handle callAfter(std::chrono::milliseconds delay, std::function<void()> call) override {
    // The spinner never starts; the pause after the work ends at once.
    if (delay < std::chrono::milliseconds(500)) {
      Jobs::onMainThread(std::move(call));
    }
    return ++next;
  }
  // Nothing to take back: a short call is already on its way and a long one was not kept.
  void cancel(Handle) override {}

private:
  Handle next = 0;
};

// Valet's operations for the tests: each is recorded, and a change is published in the test's
// own lists as the real interactor publishes it in Valet's.
class RecordingInteractor : public ValetInteractor {
public:
  // Keeps a reference, so the lists must outlive it.
  explicit RecordingInteractor(DomainList::Domains& domains) : domains(domains) {}

  QStringList calls() const { return recorded.all(); }
  // Makes toggleSecureSite() throw; proxies are toggled all the same.
  bool failToggle = false;
  // Off by default, so isolateSite() throws unless a test turns it on; unisolateSite() does not
  // look at it.
  bool isolationWorks = false;

  // This and removeProxy() only record. The entry stays listed and the rows keep their numbers for
  // the rest of the test.
  void unlinkSite(const Site& site) override { record("unlink " + site->name); }
  void removeProxy(const Proxy& proxy) override { record("unproxy " + proxy->domain); }
  void createProxy(const QString& domain, const QString& target, bool secure) override {
    record("proxy " + domain + " " + target + (secure ? " secure" : ""));
    // The lists are read on the main thread, so they are changed there too. Waiting keeps the
    // captured references valid and has the change in place before the caller goes on.
    Jobs::onMainThreadAndWait([&] {
      domains.proxies.append(
          std::make_shared<const FakeValetProxy>(domain, QStringLiteral("test"), target, secure));
    });
  }
  Proxy toggleSecureProxy(const Proxy& proxy) override {
    record("secure proxy " + proxy->domain);
    // Entries are shared and const; a toggled copy takes the place of the old one, and whoever
    // still holds the old one sees it unchanged.
    auto changed = proxy->clone();
    changed->secured = !proxy->secured;
    Jobs::onMainThreadAndWait(
        [&] { domains.proxies.replace(domains.proxies.indexOf(proxy), changed); });
    return changed;
  }
  Site toggleSecureSite(const Site& site) override {
    record("secure " + site->name);
    if (failToggle) {
      // Thrown before the copy is made, so the list stays as it was and the site keeps its state.
      throw ValetInteractionError(QStringLiteral("valet secure 'shop'"));
    }
    auto changed = site->clone();
    changed->secured = !site->secured;
    Jobs::onMainThreadAndWait([&] { domains.sites.replace(domains.sites.indexOf(site), changed); });
    return changed;
  }
  Site isolateSite(const Site& site, const QString& version) override {
    record("isolate " + site->name + " " + version);
    if (!isolationWorks) {
      throw ValetInteractionError(QStringLiteral("valet isolate php@") + version);
    }
    auto changed = site->clone();
    changed->isolatedPhpVersion = PhpInstallation::make(version);
    return publish(site, changed);
  }
  Site unisolateSite(const Site& site) override {
    record("unisolate " + site->name);
    auto changed = site->clone();
    // A null version means that the site is not isolated.
    changed->isolatedPhpVersion = nullptr;
    return publish(site, changed);
  }

private:
  Site publish(const Site& previous, const Site& changed) {
    Jobs::onMainThreadAndWait([&] {
      // A stale entry (one the list did not show again) is no longer there to replace.
      if (const qsizetype at = domains.sites.indexOf(previous); at >= 0) {
        domains.sites.replace(at, changed);
      }
    });
    return changed;
  }
  void record(const QString& call) { recorded.add(call); }
  DomainList::Domains& domains;
  RecordedEvents recorded;
};

// Members are built from top to bottom and destroyed in reverse. domains has to come first because
// the interactor and the controller's lambda refer to it, and the overrides before the controller,
// which then lives entirely while they are in place.
struct ActionsFixture : testing::Test {
  // The tests address these by row: 0 is shop, a linked site whose folder name is full of
  // characters special to a shell; 1 is parked, which is not linked; 2 is the proxy mail, whose
  // top-level domain is local instead of test.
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
  // Returns at once if nothing is busy yet. Where the work may start later, as after a
  // confirmation, a test first waits for the recorded call and settles then.
  void settle() {
    pumpEventsUntil([this] { return !controller.window().busyLook().isBusy(); });
  }
};

TEST_F(ActionsFixture, OpenersQuoteTheFolderAsOneWord) {
  select(0);
  controller.actions().openInFinder();
  controller.actions().openInTerminal();
  ASSERT_TRUE(pumpEventsUntil([this] { return shell->commands().size() == 2; }));
  // The word is in single quotes, where $() and backticks are plain text. The apostrophe in it's
  // ends the quotes, follows as \' and opens them again.
  const QString quoted = QStringLiteral("'/srv/it'\\''s $(rm -rf ~); `x`'");
  QStringList commands = shell->commands();
  // The two commands may be recorded in either order.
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
  // The settings are shared by the whole process, so the value is put back right after the toggle,
  // before anything is checked.
  Preferences::shared().update(PreferenceName::notifyAboutSecureToggle, true);
  // Still the one from the first toggle, although this toggle worked too.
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
  // The recording presenter consents unless told otherwise, so the unlink goes ahead without an
  // answer from the test.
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
  // The sites end in .test; taking the domain from there would give mail.test.
  EXPECT_EQ(
      alerts->sheets()[0].messageText,
      localized(QStringLiteral("domain_list.confirm_unproxy"), {QStringLiteral("mail.local")}));
}

TEST_F(ActionsFixture, IsolationFailureAndTheTerminalHint) {
  select(0);
  // isolationWorks is still off, so this throws and the alert has to carry the failed command.
  controller.actions().isolateSite(QStringLiteral("7.4"));
  settle();
  ASSERT_EQ(alerts->alerts().size(), 1U);
  EXPECT_TRUE(alerts->alerts()[0].description.contains(QStringLiteral("valet isolate php@7.4")));

  // Isolated by hand, not through the interactor. The window learns of the swapped entry only by
  // the refresh below, which must precede the selection.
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
  // Takes the place of the real opener, so no browser starts.
  controller.actions().openUrl = [&](const QUrl& url) { opened.append(url); };
  select(2);
  controller.actions().openInBrowser();
  ASSERT_EQ(opened.size(), 1);
  // http, because the proxy is not secured.
  EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://mail.local")));
  EXPECT_TRUE(alerts->alerts().empty());

  // Without Valet's configuration a site has no address.
  select(0);
  controller.actions().openInBrowser();
  EXPECT_EQ(opened.size(), 1);
  ASSERT_EQ(alerts->alerts().size(), 1U);
  EXPECT_EQ(alerts->alerts()[0].title, localized("domain_list.alert.invalid_folder_name"));
}

// The picker starts in the home folder, wherever the application was started from. Answered, it
// goes, and keeps its state in the settings of the home it goes under: the test's own, which
// goes with the test.
TEST_F(ActionsFixture, TheFolderPickerOpensInTheHomeFolder) {
  // Outlives the temporary folder, so that its absence can be checked at the end.
  QString homePath;
  {
    const QTemporaryDir home;
    const QTemporaryDir startedIn;
    ASSERT_TRUE(home.isValid() && startedIn.isValid());
    homePath = home.path();
    const QByteArray realHome = qgetenv("HOME");
    const QString realCurrent = QDir::currentPath();
    qputenv("HOME", home.path().toLocal8Bit());
    QDir::setCurrent(startedIn.path());

    controller.showFolderPicker();
    auto* picker = controller.window().findChild<QFileDialog*>();
    const QString shown = picker != nullptr ? picker->directory().absolutePath() : QString();
    // No assertion yet: it would leave the test with HOME and the working folder changed for the
    // tests that follow. Both are put back first.
    if (picker != nullptr) {
      picker->reject();
      // The picker is deleted later, through a posted event. Sending it here makes the picker go
      // while HOME still names the temporary folder.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    qputenv("HOME", realHome);
    QDir::setCurrent(realCurrent);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(shown, QDir(home.path()).absolutePath());
    EXPECT_EQ(controller.window().findChild<QFileDialog*>(), nullptr);
  }
  // Anything still to be deleted goes now, so a late write that brings the folder back would be
  // seen.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(QFileInfo::exists(homePath)) << "left behind";
}

// Starts nothing and remembers what it was asked to open.
class RecordingLauncher : public ApplicationLauncher {
public:
  bool isInstalled(const QString&, std::chrono::milliseconds) override { return true; }
  void open(const QString& name, const QString& path) override { opened.add(name + " on " + path); }
  QStringList recorded() const { return opened.all(); }

private:
  RecordedEvents opened;
};

TEST_F(ActionsFixture, TheNotificationSaysWhatTheToggleDid) {
  select(0);
  controller.actions().toggleSecure();
  settle();
  controller.actions().toggleSecure();
  settle();
  // Builds the expected text with the full domain and the localised word for the new state.
  auto body = [](const char* word) {
    return localized(QStringLiteral("domain_list.alerts_status_changed.desc"),
                     {QStringLiteral("shop.test"), localized(QString::fromLatin1(word))});
  };
  ASSERT_EQ(poster->notifications().size(), 2U);
  EXPECT_EQ(poster->notifications()[0].body, body("domain_list.alerts_status_secure"));
  EXPECT_EQ(poster->notifications()[1].body, body("domain_list.alerts_status_unsecure"));
}

TEST_F(ActionsFixture, AToggleSelectsItsOwnRowWhenASiteSharesTheProxysName) {
  // Now mail.test and mail.local bear the same name, in rows 2 and 3. Looking the row up by name
  // alone would select the site after the toggle.
  domains.sites.append(std::make_shared<const FakeValetSite>(
      QStringLiteral("mail"), QStringLiteral("test"), false, QStringLiteral("/srv/mail"), true,
      std::nullopt, QString()));
  controller.window().refreshDomains();
  select(3);  // the proxy "mail", after the site of that name
  ASSERT_TRUE(controller.window().selected()->proxy());
  controller.actions().toggleSecure();
  settle();
  EXPECT_EQ(interactor->calls(), QStringList{"secure proxy mail"});
  const auto selected = controller.window().selected();
  ASSERT_TRUE(selected && selected->proxy());
  EXPECT_TRUE(selected->proxy()->secured);
}

TEST_F(ActionsFixture, ALinkedSiteIsSecuredOnlyWhenAskedAndNotYetSecured) {
  const struct {
    const char* name;
    bool securedAlready;
    bool secureAsked;
    QStringList calls;
  } cases[] = {
      {"asked", false, true, {"secure shop"}},
      {"secured already", true, true, {}},
      {"not asked", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a known state, since the one before may have left the site secured.
    auto shop = domains.sites[0]->clone();
    shop->secured = c.securedAlready;
    domains.sites[0] = shop;
    // The recorder keeps the calls of earlier cases, so only those added after this count are
    // compared.
    const QStringList before = interactor->calls();
    controller.linked(QStringLiteral("shop"), c.secureAsked);
    // Twice, because the toggle may make the window busy again after the list was reloaded.
    settle();
    settle();
    EXPECT_EQ(interactor->calls().mid(before.size()), c.calls);
    ASSERT_TRUE(controller.window().selected());
    EXPECT_EQ(controller.window().selected()->listable().getListableName(), "shop");
    EXPECT_EQ(controller.window().selected()->site()->secured, c.securedAlready || c.secureAsked);
  }
}

TEST_F(ActionsFixture, RowActionsRunValetAndShowTheChangedRow) {
  const struct {
    const char* name;
    int row;
    std::function<void(DomainActions&)> action;
    QString call;
    // What the selected row shows once the action has finished.
    std::function<bool(const DomainEntry&)> shows;
  } cases[] = {
      {"isolate", 0, [](DomainActions& actions) { actions.isolateSite(QStringLiteral("8.1")); },
       "isolate shop 8.1",
       [](const DomainEntry& entry) {
         return entry.site()->isolatedPhpVersion &&
                entry.site()->isolatedPhpVersion->versionNumber.shortText() == "8.1";
       }},
      {"remove isolation", 0, [](DomainActions& actions) { actions.removeIsolatedSite(); },
       "unisolate shop",
       [](const DomainEntry& entry) { return !entry.site()->isolatedPhpVersion; }},
      {"remove proxy", 2, [](DomainActions& actions) { actions.removeProxy(); }, "unproxy mail",
       nullptr},
  };
  interactor->isolationWorks = true;
  // The order matters: the second case removes the isolation that the first has set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    select(c.row);
    const qsizetype before = interactor->calls().size();
    c.action(controller.actions());
    // Counted against the calls before, because after the first case the record is no longer
    // empty.
    ASSERT_TRUE(pumpEventsUntil([&] { return interactor->calls().size() > before; }, 10s));
    settle();
    EXPECT_EQ(interactor->calls().last(), c.call);
    // Not set for the proxy, where only the call is checked.
    if (c.shows) {
      const auto selected = controller.window().selected();
      ASSERT_TRUE(selected);
      EXPECT_EQ(selected->listable().getListableName(), "shop");
      EXPECT_TRUE(c.shows(*selected));
    }
  }
  EXPECT_TRUE(alerts->alerts().empty());
}

TEST_F(ActionsFixture, ACreatedProxyShowsInTheReloadedList) {
  controller.createProxy(QStringLiteral("api"), QStringLiteral("http://127.0.0.1:9000"), true);
  ASSERT_TRUE(pumpEventsUntil([this] { return !interactor->calls().isEmpty(); }));
  settle();
  EXPECT_EQ(interactor->calls(), QStringList{"proxy api http://127.0.0.1:9000 secure"});
  QStringList shown;
  for (const DomainEntry& entry : controller.window().list().entries()) {
    shown.append(entry.listable().getListableName());
  }
  // api is in the lists only after the interactor has added it, so it can show only if they were
  // read again.
  EXPECT_TRUE(shown.contains(QStringLiteral("api"))) << shown.join(' ').toStdString();
}

TEST_F(ActionsFixture, TheEditorAndADoubleClickOpenTheSelectedEntry) {
  auto launcher = std::make_shared<RecordingLauncher>();
  const ActiveApplicationLauncher::Override launcherOverride(launcher);
  select(1);
  controller.actions().openWithEditor(
      std::make_shared<const Application>(QStringLiteral("Code"), Application::AppType::editor));
  ASSERT_TRUE(pumpEventsUntil([&] { return !launcher->recorded().isEmpty(); }, 10s));
  EXPECT_EQ(launcher->recorded(), QStringList{"Code on /srv/parked"});

  QList<QUrl> opened;
  controller.actions().openUrl = [&](const QUrl& url) { opened.append(url); };
  controller.window().show();
  // Mouse events need a window on screen, and the row's place is known only once the table is laid
  // out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller.window()));
  QTableView* table = controller.window().table();
  const QRect proxyRow = table->visualRect(table->model()->index(2, DomainTableModel::domain));
  // As the pointer does it: a click, then the second click that makes it a double click.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, proxyRow.center());
  EXPECT_TRUE(opened.isEmpty());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, proxyRow.center());
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://mail.local"))});
  controller.window().hide();
}

TEST_F(ActionsFixture, TheAddSiteSheetOpensWithItsNameChecked) {
  const struct {
    const char* folder;
    bool enabled;
    QString error;
  } cases[] = {
      {"/srv/shop", false, localized(QStringLiteral("domain_list.add.errors.already_exists"))},
      {"/srv/new shop", true, QString()},
  };
  // The sheet takes the name from the last part of the folder: shop is already in the list, new
  // shop is not and its space does no harm.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    AddSiteSheet* sheet = controller.showAddSiteSheet(QString::fromUtf8(c.folder));
    EXPECT_EQ(sheet->createButton()->isEnabled(), c.enabled);
    // A hidden label counts as no error, whatever text it still holds.
    EXPECT_EQ(sheet->errorLabel()->isHidden() ? QString() : sheet->errorLabel()->text(), c.error);
    sheet->reject();
  }
}

}  // namespace
