/*
 * Drives real information windows and reads back what they show through their child widgets, found
 * by object name, type or text. Some tests build a window on the stack with callbacks that record
 * what it asks for; others go through controllers, whose show() hands back the same window again
 * after a close. Those share state across the process, namely the controllers, the application's
 * list of open windows and the stored preferences, so they close what they opened and click a
 * changed preference back. The preferences placement test needs the first show in the process, so
 * it has to run before the row tests.
 */
#include "app/app.h"
#include "app/doctor/warning_manager.h"
#include "base/settings/preferences.h"
#include "support/pump_events.h"
#include "support/recording_main_menu.h"
#include "support/scoped_environment_variable.h"
#include "windows/managed_windows.h"
#include "windows/onboarding_window.h"
#include "windows/place_above_centre.h"
#include "windows/place_window_top_right.h"
#include "windows/preference_row_view.h"
#include "windows/preferences_window.h"
#include "windows/warnings_window.h"

#include "base/text/localization.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

TEST(PlaceAboveCentreTest, CentresOnTheAvailableAreaAndRisesSeventyPoints) {
  // Across, (1440 - 600) / 2 = 420; down, (900 - 600) / 2 = 150, less 70 gives 80.
  EXPECT_EQ(aboveCentre(QRect(0, 0, 1440, 900), QSize(600, 600)), QPoint(420, 80));
  // A second screen to the right, and one above the first: the area's origin counts.
  EXPECT_EQ(aboveCentre(QRect(1440, 0, 1920, 1080), QSize(600, 480)), QPoint(2100, 230));
  // With a negative origin the sum is the same: -200 + (1920 - 600) / 2 = 460, and -1080 + (1050 -
  // 480) / 2 - 70 = -865.
  EXPECT_EQ(aboveCentre(QRect(-200, -1080, 1920, 1050), QSize(600, 480)), QPoint(460, -865));
}

// Does nothing while the environment variable is unset or empty, so a normal run writes no files.
// With a folder set, the window is left shown after the call, and the checks that follow must hold
// in both cases.
void savePicture(QWidget& window, const char* name) {
  const QByteArray folder = qgetenv("CORVANE_PICTURES_DIR");
  if (!folder.isEmpty()) {
    window.show();
    QApplication::processEvents();  // the layout settles before the picture is taken
    window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromUtf8(name));
  }
}

// The search goes through all levels of children and includes hidden buttons, so a count taken
// from it covers more than what is on screen.
QStringList buttonTexts(QWidget& window) {
  QStringList texts;
  for (auto* button : window.findChildren<QPushButton*>()) {
    texts.append(button->text());
  }
  return texts;
}

// The doctor's own warnings, as the window gets them from the application.
QList<WarningContent> doctorsWarnings() {
  QList<WarningContent> list;
  for (const Warning& warning : WarningManager::defaultEvaluations()) {
    list.append({warning.title, warning.paragraphs, warning.url});
  }
  return list;
}

// An entry without a title label is passed over, so the result can be shorter than the number of
// entries; the caller checks the size before it indexes.
QStringList shownTitles(const WarningsWindow& window) {
  QStringList titles;
  for (const QWidget* entry : window.findChildren<QWidget*>(QStringLiteral("warning"))) {
    if (const auto* title = entry->findChild<QLabel*>(QStringLiteral("warningTitle"))) {
      titles << title->text();
    }
  }
  return titles;
}

// Qt gives a hue of -1 for greys, which the lower bound turns away, and the alpha bound turns away
// transparent pixels. A plain orange of (255, 165, 0) has a hue of about 39 and full saturation,
// so it passes.
bool isOrange(const QColor& colour) {
  return colour.alpha() > 200 && colour.hue() >= 20 && colour.hue() <= 45 &&
         colour.saturation() > 150;
}

TEST(WarningsWindowTest, ShowsTheSnapshotUntilRefreshed) {
  std::function<void(QList<WarningContent>)> answer;
  QList<QUrl> opened;
  // The refresh callback only stores `done`, which leaves the refresh pending until the test calls
  // `answer`. That makes the state before and after the answer separately checkable.
  WarningsWindow window(
      {}, [&](std::function<void(QList<WarningContent>)> done) { answer = std::move(done); },
      [&](const QUrl& url) { opened.append(url); });
  EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("noWarnings")));
  savePicture(window, "warnings_none.png");

  window.refreshPressed();
  // Calling an empty std::function throws, so the test stops here if the press did not reach the
  // callback.
  ASSERT_TRUE(answer);
  const QList<WarningContent> found = doctorsWarnings();
  // The indexes 0 and 1 used below rely on this size.
  ASSERT_EQ(found.size(), 2);
  answer(found);
  EXPECT_EQ(window.shown().size(), 2);
  EXPECT_FALSE(window.findChild<QLabel*>(QStringLiteral("noWarnings")));
  const QStringList titles = shownTitles(window);
  ASSERT_EQ(titles.size(), 2);
  for (int index = 0; index < 2; ++index) {
    EXPECT_TRUE(titles[index].contains(localized(found[index].titleKey)))
        << titles[index].toStdString();
  }
  // Each warning has its orange symbol beside its title.
  for (const QWidget* entry : window.findChildren<QWidget*>(QStringLiteral("warning"))) {
    const auto* symbol = entry->findChild<QLabel*>(QStringLiteral("warningSymbol"));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->size(), QSize(18, 18));
    const QImage picture = symbol->pixmap().toImage();
    // The sample point is a fraction of the picture's own size, so it holds for pixmaps of other
    // resolutions: in an 18 by 18 picture it is pixel (4, 13), in a 36 by 36 one (9, 27).
    EXPECT_TRUE(isOrange(picture.pixelColor(picture.width() / 4, picture.height() * 3 / 4)));
  }
  savePicture(window, "warnings_two.png");
  for (auto* button : window.findChildren<QPushButton*>()) {
    if (button->text() == localized("Learn More")) {
      button->click();
    }
  }
  // The comparison includes order: the buttons are clicked in the order the window holds them,
  // which has to match the order of the warnings. Both warnings must carry an address, as each
  // optional is dereferenced.
  EXPECT_EQ(opened, (QList<QUrl>{QUrl(*found[0].url), QUrl(*found[1].url)}));
}

TEST(WarningsWindowTest, LearnMoreOnlyWhereTheAddressFormsAValidOne) {
  QList<QUrl> opened;
  WarningsWindow window(
      {{QStringLiteral("warnings.arm_compatibility.title"),
        {QStringLiteral("warnings.arm_compatibility.description")},
        QStringLiteral("https://corvane.example/docs/doctor")},
       {QStringLiteral("warnings.helper_permissions.title"),
        {QStringLiteral("warnings.helper_permissions.description")},
        QStringLiteral("not a url")},
       {QStringLiteral("warnings.helper_permissions.title"), {}, std::nullopt}},
      [](auto) {}, [&](const QUrl& url) { opened.append(url); });
  // Of the three warnings one has a usable address, one has text that is no address and one has
  // none at all, so a single button is expected.
  EXPECT_EQ(buttonTexts(window).count(localized("Learn More")), 1);
  for (auto* button : window.findChildren<QPushButton*>()) {
    if (button->text() == localized("Learn More")) {
      button->click();
    }
  }
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://corvane.example/docs/doctor"))});
}

TEST(WarningsWindowTest, DocumentationAddresses) {
  EXPECT_TRUE(WarningsWindow::documentationUrl(QStringLiteral("https://corvane.example/x")));
  EXPECT_FALSE(WarningsWindow::documentationUrl(QStringLiteral("not a url")));
  EXPECT_FALSE(WarningsWindow::documentationUrl(QString()));
  // A scheme alone is not enough: the space inside the host makes this address invalid.
  EXPECT_FALSE(WarningsWindow::documentationUrl(QStringLiteral("http://exa mple.com")));
}

TEST(OnboardingWindowTest, ShowsTheTourAndClosesToTheMenuBar) {
  auto& controller = OnboardingWindowController::show();
  // The reference stays usable after the close below because the controller keeps the window and
  // shows it again.
  QWidget& window = *controller.window();
  EXPECT_EQ(window.size(), QSize(600, 600));
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(App::shared().openWindows().contains(QStringLiteral("Onboarding")));
  // The application's icon heads the window.
  const auto labels = window.findChildren<QLabel*>();
  // QPixmap::size() counts device pixels, and a label without a picture gives an empty size, so
  // text labels do not match.
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
    return label->pixmap().size() == QSize(80, 80);
  }));
  savePicture(window, "onboarding.png");
  window.findChildren<QPushButton*>().first()->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(App::shared().openWindows().contains(QStringLiteral("Onboarding")));
  // A second show reuses the same window.
  EXPECT_EQ(&OnboardingWindowController::show(), &controller);
  controller.window()->close();
}

TEST(PreferencesWindowControllerTest, BuiltOnceAndPlacedOnFirstShowOnly) {
  // This test is the process's first show of the preferences.
  ASSERT_EQ(PreferencesWindowController::existing(), nullptr);
  auto& controller = PreferencesWindowController::show();
  QWidget& window = *controller.window();
  EXPECT_EQ(window.frameGeometry().topLeft(),
            topRightPosition(QGuiApplication::primaryScreen()->availableGeometry(),
                             window.frameGeometry().size()));
  // A spot that differs from the top right corner, so a second placement would be noticed, both
  // while the window is open and after a close.
  window.move(10, 10);
  EXPECT_EQ(&PreferencesWindowController::show(), &controller);
  EXPECT_EQ(window.pos(), QPoint(10, 10));
  window.close();
  EXPECT_EQ(&PreferencesWindowController::show(), &controller);
  EXPECT_EQ(window.pos(), QPoint(10, 10));
  window.close();
}

TEST(PreferencesWindowTest, ShowsItsSubtitle) {
  PreferencesWindow window([](PreferenceAction) {});
  const auto* subtitle = window.findChild<QLabel*>(QStringLiteral("subtitle"));
  ASSERT_NE(subtitle, nullptr);
  EXPECT_EQ(subtitle->text(), localized("prefs.subtitle"));
  window.show();
  // isVisible() is true only when the parents are shown too, so the window has to be shown first.
  EXPECT_TRUE(subtitle->isVisible());
  window.close();
}

struct RowAction {
  const char* name;
  PreferenceName preference;
  // The exact calls expected from one click, in order; an empty list means the menu must not be
  // called.
  QStringList menuCalls;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failure would print the parameter as raw bytes.
void PrintTo(const RowAction& action, std::ostream* out) {
  *out << action.name;
}

class PreferenceRowActions : public testing::TestWithParam<RowAction> {
protected:
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  // Must stay below `menu`: members are initialised in declaration order, and this one is built
  // from it. GoogleTest makes a new fixture for each case, so the recording starts empty each
  // time.
  ActiveMainMenu::Override installedMenu{menu};
};

// Ticking or unticking a row of the application's preferences window asks the status menu for
// what the row changes, once the value is stored.
TEST_P(PreferenceRowActions, RunOnTheStatusMenu) {
  auto& controller = PreferencesWindowController::show();
  QCheckBox* checkbox = nullptr;
  for (PreferenceRowView* row : controller.window()->findChildren<PreferenceRowView*>()) {
    if (row->model().entry().preference == GetParam().preference) {
      checkbox = row->checkbox();
    }
  }
  ASSERT_NE(checkbox, nullptr);
  const bool before = Preferences::shared().isEnabled(GetParam().preference);
  checkbox->click();
  EXPECT_EQ(Preferences::shared().isEnabled(GetParam().preference), !before);
  // Compared before the second click, which may add calls of its own.
  EXPECT_EQ(menu->calls(), GetParam().menuCalls);
  // Puts the stored value back, since the preferences are shared with the other cases and tests.
  checkbox->click();
  EXPECT_EQ(Preferences::shared().isEnabled(GetParam().preference), before);
  controller.window()->close();
}

// The names become part of the test names, as in
// Rows/PreferenceRowActions.RunOnTheStatusMenu/a_menu_section, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, PreferenceRowActions,
    testing::Values(RowAction{"a_menu_section",
                              PreferenceName::displayMisc,
                              {QStringLiteral("refreshIcon"), QStringLiteral("rebuildMenu")}},
                    RowAction{"the_php_doctor",
                              PreferenceName::showPhpDoctorSuggestions,
                              {QStringLiteral("refreshIcon"), QStringLiteral("rebuildMenu")}},
                    RowAction{"the_dynamic_icon",
                              PreferenceName::shouldDisplayDynamicIcon,
                              {QStringLiteral("refreshIcon")}},
                    RowAction{"a_notification", PreferenceName::notifyAboutPresets, {}}),
    [](const testing::TestParamInfo<RowAction>& info) { return std::string(info.param.name); });

struct EveryShow {
  const char* name;
  // The lambdas below return std::ref because a lambda's deduced return type drops a reference,
  // and a QWidget cannot be copied.
  std::function<QWidget&()> show;
};

void PrintTo(const EveryShow& window, std::ostream* out) {
  *out << window.name;
}

class PlacedAboveTheCentre : public testing::TestWithParam<EveryShow> {};

TEST_P(PlacedAboveTheCentre, OnEveryShow) {
  QWidget& window = GetParam().show();
  // Worked out anew at each check, from the screen and frame size the window has at that moment.
  const auto placed = [&window] {
    return aboveCentre(window.screen()->availableGeometry(), window.frameGeometry().size());
  };
  EXPECT_EQ(window.frameGeometry().topLeft(), placed());
  window.move(10, 10);
  // Shown while still open, the window must go back to its place; the preferences window, by
  // contrast, stays where it was moved.
  EXPECT_EQ(&GetParam().show(), &window);
  EXPECT_EQ(window.frameGeometry().topLeft(), placed());
  // Moved once more before the close, so that the show after it has something to correct.
  window.move(30, 30);
  window.close();
  GetParam().show();
  EXPECT_EQ(window.frameGeometry().topLeft(), placed());
  window.close();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PlacedAboveTheCentre,
    testing::Values(
        EveryShow{"onboarding",
                  [] { return std::ref(*OnboardingWindowController::show().window()); }},
        EveryShow{"warnings", [] { return std::ref(*WarningsWindowController::show().window()); }}),
    [](const testing::TestParamInfo<EveryShow>& info) { return std::string(info.param.name); });

}  // namespace
