#include "app/app.h"
#include "windows/managed_windows.h"
#include "windows/onboarding_window.h"
#include "windows/place_above_centre.h"
#include "windows/warnings_window.h"

#include "base/text/localization.h"
#include "support/qt_printers.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PlaceAboveCentreTest, CentresOnTheAvailableAreaAndRisesSeventyPoints) {
  EXPECT_EQ(aboveCentre(QRect(0, 0, 1440, 900), QSize(600, 600)), QPoint(420, 80));
  // A second screen to the right, and one above the first: the area's origin counts.
  EXPECT_EQ(aboveCentre(QRect(1440, 0, 1920, 1080), QSize(600, 480)), QPoint(2100, 230));
  EXPECT_EQ(aboveCentre(QRect(-200, -1080, 1920, 1050), QSize(600, 480)), QPoint(460, -865));
}

void savePicture(QWidget& window, const char* name) {
  const QByteArray folder = qgetenv("CORVANE_PICTURES_DIR");
  if (!folder.isEmpty()) {
    window.show();
    window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromUtf8(name));
  }
}

QStringList buttonTexts(QWidget& window) {
  QStringList texts;
  for (auto* button : window.findChildren<QPushButton*>()) {
    texts.append(button->text());
  }
  return texts;
}

TEST(WarningsWindowTest, ShowsTheSnapshotUntilRefreshed) {
  std::function<void(QList<WarningContent>)> answer;
  QList<QUrl> opened;
  WarningsWindow window(
      {}, [&](std::function<void(QList<WarningContent>)> done) { answer = std::move(done); },
      [&](const QUrl& url) { opened.append(url); });
  EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("noWarnings")));
  savePicture(window, "warnings_none.png");

  window.refreshPressed();
  ASSERT_TRUE(answer);
  answer({{QStringLiteral("warnings.none"),
           {QStringLiteral("warnings.description")},
           QStringLiteral("https://corvane.example/docs/doctor")},
          {QStringLiteral("warnings.none"),
           {QStringLiteral("warnings.disclaimer")},
           QStringLiteral("not a url")},
          {QStringLiteral("warnings.none"), {}, std::nullopt}});
  EXPECT_EQ(window.shown().size(), 3);
  EXPECT_FALSE(window.findChild<QLabel*>(QStringLiteral("noWarnings")));
  // "Learn More" only where the address forms a valid one.
  EXPECT_EQ(buttonTexts(window).count(localized("Learn More")), 1);
  savePicture(window, "warnings_two.png");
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
  EXPECT_FALSE(WarningsWindow::documentationUrl(QStringLiteral("http://exa mple.com")));
}

TEST(OnboardingWindowTest, ShowsTheTourAndClosesToTheMenuBar) {
  auto& controller = OnboardingWindowController::show();
  QWidget& window = *controller.window();
  EXPECT_EQ(window.size(), QSize(600, 600));
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(App::shared().openWindows().contains(QStringLiteral("Onboarding")));
  // The application's icon heads the window.
  const auto labels = window.findChildren<QLabel*>();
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
  auto& controller = PreferencesWindowController::show();
  QWidget& window = *controller.window();
  window.move(10, 10);
  EXPECT_EQ(&PreferencesWindowController::show(), &controller);
  EXPECT_EQ(window.pos(), QPoint(10, 10));
  window.close();
}

}  // namespace

#include "windows/application_windows.h"

namespace {

TEST(ApplicationWindowsTest, TheEngineOpensEachWindowThroughItsInterface) {
  ApplicationWindows::install();
  ActiveWindows::shared()->showWarnings();
  ASSERT_TRUE(WarningsWindowController::existing());
  EXPECT_TRUE(WarningsWindowController::existing()->window()->isVisible());
  EXPECT_TRUE(App::shared().openWindows().contains(QStringLiteral("Warnings")));
  WarningsWindowController::existing()->window()->close();
  EXPECT_FALSE(App::shared().openWindows().contains(QStringLiteral("Warnings")));
  ActiveWindows::install(std::make_shared<DetachedWindows>());
}

}  // namespace
