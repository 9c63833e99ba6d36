/*
 * Checks the grid of service cells against a known list of services: what each cell draws, what
 * the status line says and what a click sets going. The fixture publishes a list of statuses, a
 * view built on it shows them in the same order, and a click hands the cell's formula to the
 * shared toggles, which run the held work away from the main thread. Results come back through the
 * event loop, so a test pumps events before it looks at them. The last two tests do without the
 * fixture and check the application's own toggle and the menu entry.
 */
#include "menu/views/services_view.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/text/localization.h"
#include "homebrew/valet_services_manager.h"
#include "menu/icon/status_symbols.h"
#include "menu/views/help_button.h"
#include "menu/views/service_view.h"
#include "support/fixtures.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_shell.h"
#include "windows/view_colors.h"

#include "menu/fixture_services.h"

#include <gtest/gtest.h>
#include <QToolButton>
#include <QWidgetAction>

#include <future>
#include <memory>
#include <mutex>

namespace {

using namespace menu_views;

using Control = ServicesViewModel::Control;
using Status = Service::Status;

// A toggle that records its formula and runs until the test lets it go.
class HeldToggle {
public:
  // The returned work shares the state through a shared pointer, so it may outlive this object. A
  // call records its formula first and then blocks until release(), so it must not run on the
  // test's own thread, which would then never get to release it.
  ServiceToggles::Work work() {
    return [state = state](const HomebrewFormula& formula) {
      {
        // The lock ends with this inner block, before the wait. Held across the wait, it would
        // block formulae(), which the tests read while the toggle is still running.
        const std::lock_guard lock(state->mutex);
        state->formulae.append(formula);
      }
      state->release.wait();
    };
  }
  // To be called once per object: a promise takes one value and throws on a second. Work that
  // starts after the release does not wait at all.
  void release() { state->promise.set_value(); }
  QList<HomebrewFormula> formulae() const {
    const std::lock_guard lock(state->mutex);
    return state->formulae;
  }

private:
  struct State {
    std::mutex mutex;
    QList<HomebrewFormula> formulae;
    std::promise<void> promise;
    // Initialised from the promise above, which therefore has to be declared first. The future is
    // shared because more than one run of the work may wait on it.
    std::shared_future<void> release = promise.get_future().share();
  };
  std::shared_ptr<State> state = std::make_shared<State>();
};

class ServicesViewTest : public testing::Test {
protected:
  ServicesViewTest() {
    services.show(
        {Status::active, Status::inactive, Status::error, Status::missing, Status::active});
  }

  static QList<Control> controls(const ServicesView& view) {
    QList<Control> shown;
    for (const ServiceView* cell : view.serviceViews()) {
      shown << cell->shownControl();
    }
    return shown;
  }

  // Gives the first cell with this label. NGINX appears twice, so a test that needs a certain
  // nginx goes by index instead. Callers use the result at once, so the label has to exist.
  static ServiceView* cellOf(const ServicesView& view, const QString& label) {
    for (ServiceView* cell : view.serviceViews()) {
      if (cell->shownLabel() == label) {
        return cell;
      }
    }
    ADD_FAILURE() << "no cell " << label.toStdString();
    return nullptr;
  }

  // Every user service is named like an elevated one, so a toggle must tell them apart.
  FixtureServices services{{QStringLiteral("nginx"), QStringLiteral("redis")}};
  // Belongs to the fixture and not to a view, so a running toggle is still known after the view
  // that started it has gone.
  ServiceToggles toggles;
  HeldToggle held;
  std::shared_ptr<RecordingAlertPresenter> presenter = std::make_shared<RecordingAlertPresenter>();
  // Puts the recording presenter in place for the length of a test, so that alerts can be counted
  // and read.
  ActiveAlertPresenter::Override presenterGuard{presenter};
};

TEST_F(ServicesViewTest, ShowsEveryServiceWithItsControlAndTheStatusLine) {
  ServicesView view(services, 4, toggles, held.work());
  // Five cells at four per row make two rows. The height is 116 here and 68 for the single row of
  // three cells further down, so the second row adds 48.
  EXPECT_EQ(view.height(), 116);
  QStringList labels;
  for (const ServiceView* cell : view.serviceViews()) {
    labels << cell->shownLabel();
  }
  EXPECT_EQ(labels, (QStringList{"PHP@8.2", "NGINX", "DNSMASQ", "NGINX", "REDIS"}));
  EXPECT_EQ(controls(view),
            (QList<Control>{Control::activeButton, Control::inactiveButton, Control::errorButton,
                            Control::missingButton, Control::activeButton}));
  // nginx is stopped and dnsmasq is in error at the same time. The line speaks of the error, so an
  // error goes before a stopped service.
  EXPECT_EQ(view.shownStatusText(), QStringLiteral("A key service is reporting an error state."));
  EXPECT_TRUE(view.showsHelpButton());
  for (const ServiceView* cell : view.serviceViews()) {
    EXPECT_EQ(cell->button()->focusPolicy(), Qt::NoFocus);
  }

  // A new list redraws the grid.
  services.show({Status::active, Status::active, Status::active, Status::active, Status::active});
  EXPECT_EQ(controls(view), QList<Control>(5, Control::activeButton));
  EXPECT_EQ(view.shownStatusText(), QStringLiteral("All Valet services are OK."));
  EXPECT_FALSE(view.showsHelpButton());
}

// What each control draws: a check mark only for a running service, a red cross for a stopped
// one, a red "E" for one in error and "?" for a missing one.
TEST_F(ServicesViewTest, EachStatusIsDrawnWithItsOwnSymbol) {
  ServicesView view(services, 4, toggles, held.work());
  const QColor red = ViewColors::named(QStringLiteral("StatusColorRed"));
  // QIcon has no comparison of its own, so icons are compared by the pixels they draw at one fixed
  // size.
  const auto picture = [](const QIcon& icon) { return icon.pixmap(QSize(24, 24)).toImage(); };
  const QList<ServiceView*> cells = view.serviceViews();
  ASSERT_EQ(cells.size(), 5);
  // The check mark is drawn in the cell's own text colour, so the expected picture takes its
  // colour from the same palette.
  const QColor text = cells[0]->palette().color(QPalette::WindowText);
  const struct {
    int cell;
    QIcon symbol;
    const char* label;
  } cases[] = {
      {0, StatusSymbols::checkmark(text), ""},  // active
      {1, StatusSymbols::xmark(red), ""},       // inactive
      {2, QIcon(), "E"},                        // error
      {3, QIcon(), "?"},                        // missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    const QToolButton* button = cells[c.cell]->button();
    EXPECT_EQ(button->text(), QString::fromLatin1(c.label));
    // Works in both directions: the error and missing buttons must have no icon, the other two
    // must have one.
    EXPECT_EQ(button->icon().isNull(), c.symbol.isNull());
    if (!c.symbol.isNull()) {
      EXPECT_EQ(picture(button->icon()), picture(c.symbol));
    }
  }
  // Backs up the comparisons above: if two symbols, or one symbol in two colours, drew the same
  // pixels, a wrong icon would pass unnoticed.
  EXPECT_NE(picture(StatusSymbols::checkmark(red)), picture(StatusSymbols::xmark(red)));
  EXPECT_NE(picture(StatusSymbols::xmark(text)), picture(StatusSymbols::xmark(red)));
  EXPECT_TRUE(cells[2]->button()->styleSheet().contains(red.name()));
}

TEST_F(ServicesViewTest, BeforeTheFirstLoadEveryServiceIsMissingAndTheLineYellow) {
  // No list has been shown on this one, so its three default services have no status yet.
  FixtureServices loading;
  ServicesView view(loading, 4, toggles, held.work());
  EXPECT_EQ(view.height(), 68);
  EXPECT_EQ(controls(view), QList<Control>(3, Control::missingButton));
  EXPECT_EQ(view.shownStatusText(), QStringLiteral("Loading..."));
  // After a load, a missing key service brings the help button; before the first load it must not.
  EXPECT_FALSE(view.showsHelpButton());
}

TEST_F(ServicesViewTest, AClickTogglesExactlyItsOwnFormula) {
  ServicesView view(services, 4, toggles, held.work());
  // The user's nginx, the fourth cell; not the elevated nginx beside it.
  view.serviceViews()[3]->button()->click();  // missing: only the alert
  view.serviceViews()[1]->button()->click();  // the elevated nginx, stopped
  EXPECT_EQ(view.serviceViews()[1]->shownControl(), Control::busy);
  EXPECT_EQ(view.serviceViews()[3]->shownControl(), Control::missingButton);
  // The busy control shows at once, but the work runs elsewhere and records its formula later, so
  // the record has to be waited for.
  ASSERT_TRUE(pumpEventsUntil([&] { return held.formulae().size() == 1; }));
  EXPECT_EQ(held.formulae(),
            QList<HomebrewFormula>{HomebrewFormula(QStringLiteral("nginx"), true)});

  held.release();
  ASSERT_TRUE(pumpEventsUntil([&] { return !toggles.isBusy(HomebrewFormula("nginx", true)); }));
  // No new list was published meanwhile, so the cell returns to the status it had before the
  // click.
  EXPECT_EQ(view.serviceViews()[1]->shownControl(), Control::inactiveButton);
  // The "?" ran no command: it showed the missing-service alert.
  ASSERT_TRUE(pumpEventsUntil([&] { return presenter->alerts().size() == 1; }));
  const BetterAlertContent& alert = presenter->alerts().front();
  EXPECT_EQ(alert.title, localized(QStringLiteral("alert.warnings.service_missing.title")));
  EXPECT_EQ(alert.subtitle, localized(QStringLiteral("alert.warnings.service_missing.subtitle")));
  EXPECT_EQ(alert.description,
            localized(QStringLiteral("alert.warnings.service_missing.description")));
  // Counted again after the alert has arrived, to catch a toggle that the missing cell might have
  // started late.
  EXPECT_EQ(held.formulae().size(), 1);
}

TEST_F(ServicesViewTest, ABusyServiceTakesNoSecondClick) {
  ServicesView view(services, 4, toggles, held.work());
  view.serviceViews()[0]->button()->click();
  ASSERT_TRUE(pumpEventsUntil([&] { return held.formulae().size() == 1; }));
  // Asks the toggles directly, past the button. The formula is already running, so the call is
  // refused and its work never starts. Name and sudo flag both have to match the running one, or
  // this would count as another service.
  EXPECT_FALSE(toggles.toggle(HomebrewFormula(QStringLiteral("php@8.2"), true), held.work()));
  held.release();
  ASSERT_TRUE(pumpEventsUntil([&] { return controls(view)[0] == Control::activeButton; }));
  EXPECT_EQ(held.formulae().size(), 1);
}

TEST_F(ServicesViewTest, AToggleSurvivesAMenuRebuildMidWay) {
  auto first = std::make_unique<ServicesView>(services, 4, toggles, held.work());
  cellOf(*first, QStringLiteral("REDIS"))->button()->click();
  ASSERT_TRUE(pumpEventsUntil([&] { return held.formulae().size() == 1; }));
  // The menu is rebuilt: the grid that started the toggle goes, a new one comes.
  first.reset();
  // Built on the same toggles as the first view, it learns from them that redis is still running
  // and starts out busy.
  ServicesView second(services, 4, toggles, held.work());
  EXPECT_EQ(cellOf(second, QStringLiteral("REDIS"))->shownControl(), Control::busy);
  cellOf(second, QStringLiteral("REDIS"))->button()->click();  // hidden while busy: nothing

  // The toggle ends (its reload publishes the new status), and reaches only the living grid.
  services.show(
      {Status::active, Status::inactive, Status::error, Status::missing, Status::inactive});
  // Released after the new list is in place. redis was active before the click, so the inactive
  // button expected below comes from the new list and not from the old status.
  held.release();
  ASSERT_TRUE(pumpEventsUntil(
      [&] { return cellOf(second, QStringLiteral("REDIS"))->shownControl() != Control::busy; }));
  EXPECT_EQ(cellOf(second, QStringLiteral("REDIS"))->shownControl(), Control::inactiveButton);
  EXPECT_EQ(held.formulae(),
            QList<HomebrewFormula>{HomebrewFormula(QStringLiteral("redis"), false)});
}

TEST_F(ServicesViewTest, TheHelpButtonExplainsTheRedLine) {
  // A missing key service gets the same explanation as a stopped one; an error has its own.
  const struct {
    QList<Status> statuses;
    const char* stem;
  } cases[] = {
      {{Status::active, Status::inactive, Status::active}, "alert.key_service_not_running"},
      {{Status::active, Status::active, Status::missing}, "alert.key_service_not_running"},
      {{Status::error, Status::active, Status::active}, "alert.key_service_has_error"},
  };
  // The presenter keeps the alerts of earlier rounds, so the rounds wait for 1, 2 and 3 alerts in
  // turn and read the last one.
  size_t shown = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    FixtureServices red;
    red.show(c.statuses);
    ServicesView view(red, 4, toggles, held.work());
    ASSERT_TRUE(view.showsHelpButton());
    view.helpButton()->click();
    ASSERT_TRUE(pumpEventsUntil([&] { return presenter->alerts().size() == shown + 1; }));
    const BetterAlertContent& alert = presenter->alerts().back();
    const QString stem = QString::fromUtf8(c.stem);
    EXPECT_EQ(alert.title, localized(stem + QStringLiteral(".title")));
    EXPECT_EQ(alert.subtitle, localized(stem + QStringLiteral(".subtitle")));
    EXPECT_EQ(alert.description, localized(stem + QStringLiteral(".desc")));
    EXPECT_EQ(alert.primary.text, localized(QStringLiteral("generic.ok")));
    ++shown;
  }
  held.release();
}

TEST(ServicesViewDefaultToggleTest, TheApplicationsModelTogglesTheFormulaWithItsOwnSudoFlag) {
  const Paths::PrefixOverride prefix(Paths::HomebrewDir::opt);
  const auto shell = std::make_shared<RecordingShell>();
  const ActiveShell::Override shellGuard(shell);
  const QString sudoQuery =
      QStringLiteral("sudo /opt/homebrew/bin/brew services info --all --json");
  const QString plainQuery = QStringLiteral("/opt/homebrew/bin/brew services info --all --json");
  // Both answers are set before the manager is built, because its first run begins without any
  // further call.
  shell->setAnswer(sudoQuery, {QString::fromUtf8(readFixture("services/sudo_info.json")), {}});
  shell->setAnswer(plainQuery, {QString::fromUtf8(readFixture("services/plain_info.json")), {}});
  ValetServicesManager manager({[] { return HomebrewFormula(QStringLiteral("php@8.2"), true); },
                                [] { return false; }, [] { return QStringList{"nginx"}; }});
  ASSERT_TRUE(pumpEventsUntil([&] { return manager.firstRunComplete(); }));

  // The toggle runs in a job while this thread pumps events. The manager is captured by reference,
  // so it has to outlive the job.
  auto done = Jobs::run(
      [&manager] { ServicesView::toggleThrough(manager)(HomebrewFormula("nginx", false)); });
  ASSERT_TRUE(pumpEventsUntilReady(done));
  const QStringList commands = shell->commands();
  // The user's nginx is running: stopped, without sudo; then the status reload.
  EXPECT_TRUE(commands.contains(QStringLiteral("/opt/homebrew/bin/brew services stop 'nginx'")));
  EXPECT_FALSE(
      commands.contains(QStringLiteral("sudo /opt/homebrew/bin/brew services start 'nginx'")));
  EXPECT_FALSE(
      commands.contains(QStringLiteral("sudo /opt/homebrew/bin/brew services stop 'nginx'")));
  // Its services-error check runs on the main thread after the job.
  pumpEventsUntil([] { return false; }, std::chrono::milliseconds(50));
}

TEST(ServicesViewActionTest, TheMenuEntryHoldsAGridOfFourPerRow) {
  FixtureServices services({QStringLiteral("redis"), QStringLiteral("mailpit")});
  services.show({Status::active, Status::active, Status::active, Status::active, Status::active});
  QObject owner;
  QWidgetAction* action = ServicesView::makeAction(services, &owner);
  auto* view = qobject_cast<ServicesView*>(action->defaultWidget());
  // An assertion and not an expectation, because the lines below use the pointer.
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->model().perRow(), 4);
  // Five services at four per row: one full row and a second with a single cell.
  EXPECT_EQ(view->model().rowCount(), 2);
  EXPECT_EQ(view->height(), 116);
}

}  // namespace
