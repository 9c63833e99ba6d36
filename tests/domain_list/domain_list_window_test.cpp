/*
 * Drives the real domain list window with key presses, header changes and events, and reads the
 * outcome from its table model. Two things that would otherwise depend on the surroundings are
 * under the test's control: the domains come from the fixture, and delayed calls wait in
 * ManualDelayedCalls until runAll. A test therefore changes the domains or the input, runs what is
 * pending, and then compares the rows. Tests about focus or keys first wait until the window is
 * active.
 */
#include "domain_list/domain_list_window.h"

#include "base/text/localization.h"
#include "domain_list/domain_cell_delegate.h"
#include "domain_list/domain_table_model.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "valet/demo/fake_valet_proxy.h"
#include "valet/demo/fake_valet_site.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <map>

namespace {

// Delayed calls the test runs by hand.
class ManualDelayedCalls : public DelayedCalls {
public:
  // The delay is ignored; the call just waits for runAll. Handles count up from 1, so the map's
  // order is the order of scheduling.
  Handle callAfter(std::chrono::milliseconds, std::function<void()> call) override {
    pending.emplace(++next, std::move(call));
    return next;
  }
  void cancel(Handle handle) override { pending.erase(handle); }
  // The calls are moved out before they run, so one that schedules another adds it to the emptied
  // map and it waits for the next runAll. The clear() is needed because a moved-from map has no
  // guaranteed content. Cancelling a handle from inside a running call no longer reaches calls of
  // the same batch.
  void runAll() {
    auto calls = std::move(pending);
    pending.clear();
    for (auto& [handle, call] : calls) {
      call();
    }
  }
  std::map<Handle, std::function<void()>> pending;

private:
  Handle next = 0;
};

// Unsorted rows follow this order: shop 0, blog 1, api 2, and the proxy mail 3. Tests refer to
// these row numbers.
DomainList::Domains demoDomains() {
  auto site = [](const char* name, bool secured, bool linked, const char* driver) {
    return std::make_shared<const FakeValetSite>(
        QString::fromUtf8(name), QStringLiteral("test"), secured,
        QStringLiteral("/Users/user/Sites/") + QString::fromUtf8(name), linked,
        QString::fromUtf8(driver), QStringLiteral("^8.1"));
  };
  return {{site("shop", true, false, "Laravel"), site("blog", false, true, "WordPress"),
           site("api", false, false, "Symfony")},
          {std::make_shared<const FakeValetProxy>(QStringLiteral("mail"), QStringLiteral("test"),
                                                  QStringLiteral("http://127.0.0.1:8025"), true)}};
}

// The window comes last because its source reads domains through this and it is built with calls.
// It is also destroyed first, while both still exist.
struct WindowFixture {
  std::shared_ptr<ManualDelayedCalls> calls = std::make_shared<ManualDelayedCalls>();
  DomainList::Domains domains = demoDomains();
  DomainListWindow window{calls, [this] { return domains; }};

  // Reads the model and not the list, so it sees what the table has been told. The names include
  // the top-level domain, "shop.test", unlike getListableName(), which gives "shop".
  QStringList shownNames() {
    QStringList names;
    auto* model = window.table()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      names.append(model->index(row, DomainTableModel::domain).data().toString());
    }
    return names;
  }
};

TEST(DomainListWindowTest, TheTableModelPassesQtsModelChecks) {
  WindowFixture fixture;
  fixture.window.show();
  fixture.window.table()->selectRow(0);
  // Attached before the changes start, so it follows the signals of each one. In Fatal mode a
  // broken model rule aborts the run instead of being logged.
  QAbstractItemModelTester tester(fixture.window.table()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Every change as the window makes it: a header click, a typed search, a reload that finds a
  // site gone, and a selection that clears the search.
  fixture.window.table()->horizontalHeader()->setSortIndicator(DomainTableModel::kind,
                                                               Qt::AscendingOrder);
  QTest::keyClicks(fixture.window.searchField(), QStringLiteral("shop"));
  fixture.calls->runAll();
  EXPECT_EQ(fixture.shownNames(), QStringList{"shop.test"});

  fixture.domains.sites.removeFirst();
  fixture.window.reloadDomains();
  // Events must be processed before both delayed calls are pending. Running them earlier would
  // leave the window busy.
  ASSERT_TRUE(pumpEventsUntil([&] { return fixture.calls->pending.size() == 2; }));
  fixture.calls->runAll();  // the spinner, then the pause after the work
  EXPECT_FALSE(fixture.window.busyLook().isBusy());
  // The search for "shop" survives the reload, and the site it matched was just removed, so no row
  // is left.
  EXPECT_EQ(fixture.shownNames(), QStringList{});

  // The kind order set above still holds: linked blog, parked api, then the proxy, which puts api
  // in row 1.
  EXPECT_EQ(fixture.window.selectDomain(QStringLiteral("api")), 1);
  EXPECT_EQ(fixture.shownNames(), (QStringList{"blog.test", "api.test", "mail.test"}));
}

TEST(DomainListWindowTest, OpensWithTheSubtitleAndTheFocusInTheSearchField) {
  WindowFixture fixture;
  fixture.window.show();
  // Qt reports no focus widget until one of the application's windows is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fixture.window));
  EXPECT_EQ(QApplication::focusWidget(), fixture.window.searchField());
  EXPECT_TRUE(fixture.window.subtitle()->isVisible());
  EXPECT_EQ(fixture.window.subtitle()->text(), localized(QStringLiteral("domain_list.subtitle")));
}

TEST(DomainListWindowTest, TheWindowsKeysAddReloadAndGoToTheSearch) {
  WindowFixture fixture;
  int addRequests = 0;
  fixture.window.addRequested = [&] { ++addRequests; };
  fixture.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fixture.window));
  QWidget* search = fixture.window.searchField();
  QWidget* table = fixture.window.table();

  // The keys are sent from different widgets on purpose: add and search from the table, reload
  // from the search field. They must work wherever the focus is.
  table->setFocus();
  QTest::keyClick(table, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(addRequests, 1);

  QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), search);

  QTest::keyClick(search, Qt::Key_R, Qt::ControlModifier);
  // Busy at once, before any event is processed or delayed call has run.
  ASSERT_TRUE(fixture.window.busyLook().isBusy());
  ASSERT_TRUE(pumpEventsUntil([&] { return fixture.calls->pending.size() == 2; }));
  fixture.calls->runAll();
  EXPECT_FALSE(fixture.window.busyLook().isBusy());
  EXPECT_EQ(addRequests, 1);
}

TEST(DomainListWindowTest, AHeaderClickReordersTheRows) {
  WindowFixture fixture;
  EXPECT_EQ(fixture.shownNames(), (QStringList{"shop.test", "blog.test", "api.test", "mail.test"}));
  // Qt's ascending indicator shows linked sites first and proxies last, the order DomainList gives
  // for a descriptor with ascending false. The two senses are opposite, so swap neither alone.
  fixture.window.table()->horizontalHeader()->setSortIndicator(DomainTableModel::kind,
                                                               Qt::AscendingOrder);
  EXPECT_EQ(fixture.shownNames(), (QStringList{"blog.test", "shop.test", "api.test", "mail.test"}));
  fixture.window.table()->horizontalHeader()->setSortIndicator(DomainTableModel::kind,
                                                               Qt::DescendingOrder);
  EXPECT_EQ(fixture.shownNames(), (QStringList{"mail.test", "api.test", "shop.test", "blog.test"}));
}

TEST(DomainListWindowTest, TypingSearchesOnceAfterThePause) {
  WindowFixture fixture;
  QTest::keyClicks(fixture.window.searchField(), QStringLiteral("sho"));
  EXPECT_EQ(fixture.calls->pending.size(), 1U);  // each key replaced the pending search
  // The rows stay as they were until the delayed call runs.
  EXPECT_EQ(fixture.shownNames().size(), 4);
  fixture.calls->runAll();
  EXPECT_EQ(fixture.shownNames(), QStringList{"shop.test"});

  // Clearing the field from code is no user edit and searches nothing.
  fixture.window.searchField()->clear();
  EXPECT_TRUE(fixture.calls->pending.empty());
}

TEST(DomainListWindowTest, ARightClickSelectsTheRowAndShowsItsMenu) {
  WindowFixture fixture;
  fixture.window.show();
  QStringList builtFor;
  // The menu gets the parent that the window passes in, which then owns it. Recording the entry
  // shows which row the menu was built for.
  fixture.window.contextMenuBuilder = [&](const DomainEntry& entry, QWidget* parent) {
    builtFor.append(entry.listable().getListableName());
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("x"));
    return menu;
  };
  QTableView* table = fixture.window.table();
  const QRect row2 = table->visualRect(table->model()->index(2, DomainTableModel::domain));
  // The signal is emitted directly, with the position in viewport coordinates, the same ones
  // visualRect returns.
  Q_EMIT table->customContextMenuRequested(row2.center());
  EXPECT_EQ(fixture.window.selected()->listable().getListableName(), "api");
  EXPECT_EQ(builtFor, QStringList{"api"});

  // Below the last row the selection stays, and so does the menu it gets.
  Q_EMIT table->customContextMenuRequested(QPoint(5, table->viewport()->height() - 2));
  EXPECT_EQ(builtFor, (QStringList{"api", "api"}));
  // Menus are top-level windows even with a parent. Any still open are closed so that they don't
  // linger past the test.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
      menu->close();
    }
  }
}

TEST(DomainListWindowTest, ThePhpTipShowsOverTheStatusImageAlone) {
  WindowFixture fixture;
  auto site = [](const char* name, const char* constraint, bool compatible) {
    auto made = std::make_shared<FakeValetSite>(QString::fromUtf8(name), QStringLiteral("test"),
                                                false, QStringLiteral("/srv/x"), true, std::nullopt,
                                                QString::fromUtf8(constraint));
    // Set by hand, as the status image follows this flag and the constraint: "fits" shows it,
    // "old" is incompatible, and "free" has no constraint to meet.
    made->isCompatibleWithPreferredPhpVersion = compatible;
    return made;
  };
  fixture.domains = {
      {site("fits", "^8.1", true), site("old", "^7.4", false), site("free", "???", true)}, {}};
  // The window already loaded the demo domains when it was built, so the replacements need a
  // refresh.
  fixture.window.refreshDomains();
  fixture.window.show();
  QTableView* table = fixture.window.table();
  auto cellOf = [&](int row) {
    const QModelIndex index = table->model()->index(row, DomainTableModel::environment);
    return std::pair(index, table->visualRect(index));
  };
  auto overText = [](const QRect& cell) { return QPoint(cell.left() + 10, cell.center().y()); };
  // Asks the delegate where it places the image, so the test follows a change of layout.
  auto overImage = [](const QRect& cell) {
    return DomainCellDelegate::statusImageRect(cell).center();
  };
  // Sends the tool tip event straight to the viewport instead of resting a real pointer.
  // QToolTip::text() is shared by the whole application, so the check that expects no tip comes
  // before the one that raises it.
  auto hover = [&](const QPoint& point) {
    QHelpEvent event(QEvent::ToolTip, point, table->viewport()->mapToGlobal(point));
    QApplication::sendEvent(table->viewport(), &event);
    return QToolTip::text();
  };

  // Through the table as the pointer rests: nothing over the version text, the tip over the image.
  const auto [fits, fitsCell] = cellOf(0);
  EXPECT_EQ(hover(overText(fitsCell)), QString());
  const QString satisfied = localized(QStringLiteral("domain_list.tooltips.checkmark"), {"^8.1"});
  EXPECT_EQ(hover(overImage(fitsCell)), satisfied);
  QToolTip::hideText();

  // A hidden image claims nothing anywhere in its cell.
  for (const int row : {1, 2}) {
    SCOPED_TRACE(row);
    const auto [index, cell] = cellOf(row);
    // Calls the delegate directly, so a tip left from the hover above can't affect the answer.
    EXPECT_EQ(DomainCellDelegate::toolTipAt(index, cell, overImage(cell)), QString());
    EXPECT_EQ(DomainCellDelegate::toolTipAt(index, cell, overText(cell)), QString());
  }
  EXPECT_EQ(DomainCellDelegate::toolTipAt(fits, fitsCell, overText(fitsCell)), QString());
}

TEST(DomainListWindowTest, SelectDomainClearsTheSearchAndSelectsTheRow) {
  WindowFixture fixture;
  // This search bypasses the search field, so the window has to be refreshed to show it. The four
  // rows at the end prove that selectDomain dropped it.
  fixture.window.list().searchFor(QStringLiteral("api"));
  fixture.window.refreshDomains();
  EXPECT_EQ(fixture.window.selectDomain(QStringLiteral("mail")), 3);
  EXPECT_EQ(fixture.window.selected()->proxy()->domain, "mail");
  EXPECT_EQ(fixture.shownNames().size(), 4);
}

}  // namespace

namespace {

// Not a check: a picture of the window for the one who changes it, when asked for.
TEST(DomainListWindowTest, RendersToAPictureWhenAsked) {
  // Unset and empty both skip the test.
  const QByteArray folder = qgetenv("CORVANE_PICTURES_DIR");
  if (folder.isEmpty()) {
    GTEST_SKIP() << "set CORVANE_PICTURES_DIR to render the window";
  }
  WindowFixture fixture;
  fixture.window.show();
  fixture.window.table()->selectRow(1);
  // The folder has to exist already: save() doesn't create it and returns false, which fails the
  // test.
  EXPECT_TRUE(fixture.window.grab().save(QString::fromLocal8Bit(folder) + "/domain_list.png"));
}

}  // namespace
