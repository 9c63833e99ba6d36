/*
 * Drives modal alerts and window sheets through the Qt presenter and checks what they return, show
 * and run. A modal show() blocks in its own event loop, so the fixture queues the test's steps on
 * a zero timer first; they run inside that loop, act on the live dialog and end it, and show()
 * then hands back the response code. Sheets don't block: the test shows one on a window, clicks it
 * directly and lets the event loop settle before looking at the outcome. One test checks the
 * placement arithmetic with no dialog at all.
 */
#include "platform/qt_alert_presenter.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/alerts/alert.h"
#include "base/alerts/better_alert.h"
#include "base/jobs/orderly_quit.h"
#include "base/text/localization.h"
#include "platform/better_alert_dialog.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Role = AlertButtonRole;

// Differs from every response expected here (1000 to 1002, and the actions' own 1 and 7), so an
// alert ended by the watchdog can't pass for an answered one.
constexpr int stillOpen = -77;

// The strings are the object names under which the dialog's buttons are looked up, so they have to
// match the names set there. They double as trace labels.
const char* nameOf(Role role) {
  switch (role) {
    case Role::primary:
      return "buttonPrimary";
    case Role::secondary:
      return "buttonSecondary";
    case Role::tertiary:
      return "buttonTertiary";
  }
  return "";
}

// Searches the dialog's children at every depth. The result is null when no button carries the
// name, which callers check where a missing button is the likely failure.
QAbstractButton* buttonOf(QWidget& dialog, Role role) {
  return dialog.findChild<QAbstractButton*>(QString::fromUtf8(nameOf(role)));
}

class QtAlertPresenterTest : public testing::Test {
protected:
  // Shows the alert and hands it to `answer` once it is up. An alert that is still open after a
  // generous while is ended with `stillOpen`, so a broken test fails instead of hanging.
  int showAnswering(const BetterAlert& alert,
                    const std::function<void(BetterAlertDialog&)>& answer) {
    // Local to this call, so returning from show() destroys it and a timeout from one alert can't
    // reach the next.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        open->done(stillOpen);
      }
    });
    watchdog.start(10000);
    // Has to be queued before show(), which doesn't return until the alert has ended. The callback
    // fires in the alert's own event loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [&answer] {
      auto* dialog = qobject_cast<BetterAlertDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        ADD_FAILURE() << "no alert is showing";
        return;
      }
      answer(*dialog);
    });
    return alert.show();
  }

  // A failed ASSERT leaves only the lambda, not the test: the alert then stays open until the
  // watchdog ends it, and the caller gets `stillOpen` as the response.
  int showClicking(const BetterAlert& alert, Role role) {
    return showAnswering(alert, [role](BetterAlertDialog& dialog) {
      QAbstractButton* button = buttonOf(dialog, role);
      ASSERT_NE(button, nullptr);
      button->click();
    });
  }

  // Being a member, it puts the Qt presenter in place before each test body runs and keeps it
  // there for the whole test.
  ActiveAlertPresenter::Override guard{std::make_shared<QtAlertPresenter>()};
};

// The first two buttons get no action and so end with their default responses. Only the third
// varies, so a test can give it an action that counts, closes with another code or leaves the
// alert open.
BetterAlert threeButtons(AlertAction third = closingWith(ModalResponse::thirdButton)) {
  return BetterAlert()
      .withInformation("alert.t", "alert.s", "alert.d")
      .withPrimary("alert.a")
      .withSecondary("alert.b")
      .withTertiary("alert.c", std::move(third));
}

TEST_F(QtAlertPresenterTest, EachButtonEndsTheAlertWithItsResponse) {
  // Plain numbers instead of the ModalResponse names, so that a change to the values themselves
  // fails here.
  const std::pair<Role, int> cases[] = {
      {Role::primary, 1000}, {Role::secondary, 1001}, {Role::tertiary, 1002}};
  for (const auto& [role, expected] : cases) {
    SCOPED_TRACE(nameOf(role));
    EXPECT_EQ(showClicking(threeButtons(), role), expected);
  }
}

TEST_F(QtAlertPresenterTest, AMouseClickOnTheFirstButtonEndsTheAlert) {
  const int response = showAnswering(threeButtons(), [](BetterAlertDialog& dialog) {
    auto* primary = qobject_cast<QPushButton*>(buttonOf(dialog, Role::primary));
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(dialog.focusWidget(), primary);
    // Sends a real press and release to the widget, whereas click() in the other tests bypasses
    // mouse handling.
    QTest::mouseClick(primary, Qt::LeftButton);
  });
  EXPECT_EQ(response, ModalResponse::firstButton);
}

TEST_F(QtAlertPresenterTest, AnActionRunsBeforeTheAlertClosesWithItsOwnCode) {
  bool wasOpen = false;
  // The code 1 belongs to none of the three buttons, so getting it back shows that the action's
  // choice won over the third button's usual 1002.
  const int response = showClicking(threeButtons([&wasOpen](BetterAlertVC& alert) {
                                      wasOpen = QApplication::activeModalWidget() != nullptr;
                                      alert.closeWithResponse(1);
                                    }),
                                    Role::tertiary);
  EXPECT_TRUE(wasOpen);
  EXPECT_EQ(response, 1);
}

TEST_F(QtAlertPresenterTest, OnlyTheButtonsEndTheAlert) {
  int helpRuns = 0;
  const int response = showAnswering(threeButtons([&helpRuns](BetterAlertVC&) { ++helpRuns; }),
                                     [](BetterAlertDialog& dialog) {
                                       // This action only counts and doesn't close, so the alert
                                       // must survive it, then Escape, then close(), both of which
                                       // would normally dismiss a QDialog. The second button
                                       // finally ends it, and its code proves that nothing earlier
                                       // did.
                                       buttonOf(dialog, Role::tertiary)->click();
                                       QTest::keyClick(&dialog, Qt::Key_Escape);
                                       dialog.close();
                                       EXPECT_TRUE(dialog.isVisible());
                                       buttonOf(dialog, Role::secondary)->click();
                                     });
  EXPECT_EQ(helpRuns, 1);
  EXPECT_EQ(response, ModalResponse::secondButton);
}

// A quit closes the alert as its last button would, and runs none of the actions.
TEST_F(QtAlertPresenterTest, AQuitClosesTheAlertAsByItsLastButtonWithoutItsAction) {
  int actions = 0;
  // An action that ran by mistake would show twice: in the count and as response 7 in place of the
  // button's own code.
  const auto counting = [&actions](BetterAlertVC& alert) {
    ++actions;
    alert.closeWithResponse(7);
  };
  const std::pair<BetterAlert, int> cases[] = {
      {BetterAlert().withInformation("alert.t", "alert.s").withPrimary("alert.a", counting),
       ModalResponse::firstButton},
      {BetterAlert()
           .withInformation("alert.t", "alert.s")
           .withPrimary("alert.a", counting)
           .withSecondary("alert.b", counting),
       ModalResponse::secondButton},
      {threeButtons(counting), ModalResponse::thirdButton},
  };
  for (const auto& [alert, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(showAnswering(alert, [](BetterAlertDialog& dialog) { dialog.closeAsByLastButton(); }),
              expected);
  }
  EXPECT_EQ(actions, 0);
}

// Through the process's own quit, in a process of its own (the quit, once begun, stays so): the
// open alert is closed as by its last button, and one asked for afterwards is answered so at once,
// without a dialog.
TEST_F(QtAlertPresenterTest, OnceTheQuitHasBegunAnAlertIsAnsweredAtOnceAsByItsLastButton) {
  // Makes the child process start the test binary afresh instead of continuing from a fork of this
  // one, so it has a Qt application of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QTimer::singleShot(0, [] { OrderlyQuit::shared().request(QStringLiteral("test")); });
        const int open = threeButtons().show();
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
          // Runs only if the second show() enters an event loop. Closing the dialog keeps the
          // child from hanging, and the flag makes it exit with 1.
          if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->done(stillOpen);
          }
        });
        const int later = threeButtons().show();
        const bool answered =
            open == ModalResponse::thirdButton && later == ModalResponse::thirdButton && !shown;
        std::fflush(nullptr);
        std::_Exit(answered ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(QtAlertPresenterTest, AFirstButtonAloneHidesTheOthersAndAnEmptyDescription) {
  const BetterAlert alert =
      BetterAlert().withInformation("alert.t", "alert.s", "").withPrimary("alert.a");
  showAnswering(alert, [](BetterAlertDialog& dialog) {
    auto* title = dialog.findChild<QLabel*>(QStringLiteral("labelTitle"));
    auto* subtitle = dialog.findChild<QLabel*>(QStringLiteral("labelSubtitle"));
    auto* description = dialog.findChild<QLabel*>(QStringLiteral("labelDescription"));
    ASSERT_TRUE(title && subtitle && description);
    EXPECT_EQ(title->text(), localized("alert.t"));
    EXPECT_EQ(subtitle->text(), localized("alert.s"));
    EXPECT_TRUE(description->isHidden());
    EXPECT_EQ(buttonOf(dialog, Role::primary)->text(), localized("alert.a"));
    EXPECT_TRUE(buttonOf(dialog, Role::secondary)->isHidden());
    EXPECT_TRUE(buttonOf(dialog, Role::tertiary)->isHidden());

    // Nothing stands between the subtitle and the first button but the usual line spacing.
    QAbstractButton* primary = buttonOf(dialog, Role::primary);
    // Both points are mapped to the dialog's coordinates so they can be compared whatever the
    // nesting. With the subtitle ending at 80 and the button starting at 88, the gap is 8 and
    // passes; a hidden description that still took up a line would push it past the limit.
    const int gap = primary->mapTo(&dialog, QPoint(0, 0)).y() -
                    subtitle->mapTo(&dialog, QPoint(0, subtitle->height())).y();
    EXPECT_LT(gap, 12);
    primary->click();
  });
}

TEST_F(QtAlertPresenterTest, ADescriptionStandsAboveTheButtons) {
  showAnswering(threeButtons(), [](BetterAlertDialog& dialog) {
    auto* description = dialog.findChild<QLabel*>(QStringLiteral("labelDescription"));
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->isVisible());
    EXPECT_EQ(description->text(), localized("alert.d"));
    QAbstractButton* primary = buttonOf(dialog, Role::primary);
    EXPECT_GT(primary->mapTo(&dialog, QPoint(0, 0)).y(),
              description->mapTo(&dialog, QPoint(0, description->height())).y());
    primary->click();
  });
}

TEST_F(QtAlertPresenterTest, AnEmptyThirdTextShowsTheRoundHelpButton) {
  const BetterAlert alert = BetterAlert()
                                .withInformation("alert.t", "alert.s")
                                .withPrimary("alert.a")
                                .withTertiary("", closingWith(ModalResponse::thirdButton));
  const int response = showAnswering(alert, [](BetterAlertDialog& dialog) {
    QAbstractButton* help = buttonOf(dialog, Role::tertiary);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->text().isEmpty());
    EXPECT_TRUE(help->property("helpStyle").toBool());
    // Equal sides together with a mask are what make the button round.
    EXPECT_EQ(help->width(), help->height());
    EXPECT_FALSE(help->mask().isEmpty());
    EXPECT_FALSE(help->icon().isNull());
    EXPECT_FALSE(buttonOf(dialog, Role::primary)->property("helpStyle").toBool());
    help->click();
  });
  EXPECT_EQ(response, ModalResponse::thirdButton);
}

TEST(BetterAlertPlacementTest, CentresAboveTheMiddleOfTheScreenItBelongsTo) {
  struct Case {
    const char* name;
    QRect visible;
    QSize window;
    QPoint expected;
  };
  // Horizontally the window is centred; vertically it sits 70 above the centre. For the menu bar
  // case, x = (1440 - 440) / 2 = 500 and y = 25 + (875 - 175) / 2 - 70 = 305. The last two cases
  // check that the screen's own origin is added, negative ones included.
  const Case cases[] = {
      {"screen at the origin", {0, 0, 800, 600}, {400, 200}, {200, 130}},
      {"below a menu bar", {0, 25, 1440, 875}, {440, 175}, {500, 305}},
      {"second screen to the right", {1920, 0, 1280, 1024}, {480, 224}, {2320, 330}},
      {"screen above and left", {-1280, -1024, 1280, 1000}, {480, 200}, {-880, -694}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BetterAlertDialog::placement(c.visible, c.window), c.expected);
  }
}

TEST_F(QtAlertPresenterTest, TheShownAlertStandsWhereThePlacementSays) {
  showAnswering(threeButtons(), [](BetterAlertDialog& dialog) {
    const QRect visible = dialog.screen()->availableGeometry();
    // Position and size both include the window frame, so the title bar counts towards the
    // placement.
    EXPECT_EQ(dialog.frameGeometry().topLeft(),
              BetterAlertDialog::placement(visible, dialog.frameGeometry().size()));
    buttonOf(dialog, Role::primary)->click();
  });
}

class QtSheetTest : public QtAlertPresenterTest {
protected:
  // Null for no sheet and also for more than one, so a non-null result proves there is exactly
  // one.
  QMessageBox* sheetOn(QWidget& window) {
    const auto boxes = window.findChildren<QMessageBox*>();
    return boxes.size() == 1 ? boxes.front() : nullptr;
  }
  void settle() {
    QCoreApplication::processEvents();
    // processEvents() outside a running event loop doesn't carry out deleteLater(), so deferred
    // deletions are delivered explicitly. Without this a closed sheet could still be found among
    // the window's children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Parent of the sheets. It is destroyed before the base fixture's presenter override, taking
  // along a sheet that a failed test left open.
  QWidget window;
};

TEST_F(QtSheetTest, OneButtonWhenTheSecondTitleIsEmpty) {
  int runs = 0;
  window.show();
  Alert::confirm(&window, "alert.m", "alert.i", "alert.ok", "", AlertStyle::informational,
                 [&runs] { ++runs; });
  QMessageBox* sheet = sheetOn(window);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->text(), localized("alert.m"));
  EXPECT_EQ(sheet->informativeText(), localized("alert.i"));
  EXPECT_EQ(sheet->icon(), QMessageBox::Information);
  ASSERT_EQ(sheet->buttons().size(), 1);
  // confirm() has already returned with the sheet still up; showing it must not run the action.
  EXPECT_EQ(runs, 0);
  sheet->buttons().front()->click();
  settle();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(sheetOn(window), nullptr);
}

TEST_F(QtSheetTest, TheSecondButtonOnlyClosesTheSheet) {
  int runs = 0;
  window.show();
  Alert::confirm(&window, "alert.m", "alert.i", "alert.ok", "alert.cancel", AlertStyle::warning,
                 [&runs] { ++runs; });
  QMessageBox* sheet = sheetOn(window);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->buttons().size(), 2);
  QAbstractButton* second = nullptr;
  // The button is picked by its text, so the test doesn't depend on the order in which buttons()
  // lists them.
  for (QAbstractButton* button : sheet->buttons()) {
    if (button->text() == localized("alert.cancel")) {
      second = button;
    }
  }
  ASSERT_NE(second, nullptr);
  second->click();
  settle();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(sheetOn(window), nullptr);
}

}  // namespace
