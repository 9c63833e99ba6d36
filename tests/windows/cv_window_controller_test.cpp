#include "windows/cv_window_controller.h"

#include "app/app.h"
#include "app/ui_interfaces/activation_policy.h"
#include "support/captured_log.h"
#include "support/recording_activation_policy.h"
#include "windows/terminal_progress_window_controller.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <memory>

namespace {

// Gives the base class a bare widget, whose ownership passes through setWindow(), and the name
// that the open-window list will hold.
class NamedWindowController : public CVWindowController {
public:
  explicit NamedWindowController(QString name) : name(std::move(name)) {
    setWindow(std::make_unique<QWidget>());
  }
  QString windowName() const override { return name; }

private:
  QString name;
};

class CVWindowControllerTest : public testing::Test {
protected:
  // TearDown runs before the fixture's members are destroyed, so a window that a test forgot to
  // close is still listed here.
  void TearDown() override {
    // The open-window list belongs to the process: leave it as found.
    EXPECT_TRUE(App::shared().openWindows().isEmpty());
  }

  std::shared_ptr<RecordingActivationPolicy> policy = std::make_shared<RecordingActivationPolicy>();
  NamedWindowController preferences{QStringLiteral("Preferences")};
  NamedWindowController domainList{QStringLiteral("DomainList")};

private:
  // Declared last because it is built from `policy`, and so it is also removed first, before the
  // controllers go.
  ActiveActivationPolicy::Override policyGuard{policy};
};

TEST_F(CVWindowControllerTest, OneWindowMakesTheApplicationRegularWhileItIsOpen) {
  preferences.showWindow();
  EXPECT_TRUE(preferences.window()->isVisible());
  EXPECT_EQ(App::shared().openWindows(), QStringList{QStringLiteral("Preferences")});
  EXPECT_TRUE(policy->isRegular());

  preferences.window()->close();
  EXPECT_TRUE(App::shared().openWindows().isEmpty());
  EXPECT_EQ(policy->calls(), (std::vector<bool>{true, false}));
}

TEST_F(CVWindowControllerTest, TheApplicationStaysRegularUntilTheLastWindowCloses) {
  preferences.showWindow();
  domainList.showWindow();
  EXPECT_EQ(App::shared().openWindows(),
            (QStringList{QStringLiteral("Preferences"), QStringLiteral("DomainList")}));

  preferences.window()->close();
  EXPECT_EQ(App::shared().openWindows(), QStringList{QStringLiteral("DomainList")});
  EXPECT_TRUE(policy->isRegular());

  domainList.window()->close();
  // The two shows report true twice, closing the first window reports true again because
  // DomainList is still open, and only the last close reports false.
  EXPECT_EQ(policy->calls(), (std::vector<bool>{true, true, true, false}));
}

TEST_F(CVWindowControllerTest, AWindowShownTwiceIsOpenOnce) {
  preferences.showWindow();
  // A second entry for the same name would survive the single close below and keep the application
  // regular.
  preferences.showWindow();
  EXPECT_EQ(App::shared().openWindows(), QStringList{QStringLiteral("Preferences")});

  preferences.window()->close();
  EXPECT_TRUE(App::shared().openWindows().isEmpty());
  EXPECT_FALSE(policy->isRegular());
}

TEST_F(CVWindowControllerTest, ClosingTheLastWindowHidesItAndKeepsTheApplicationRunning) {
  QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
  // A QPointer can tell a hidden window from a deleted one: it would turn null on deletion.
  const QPointer<QWidget> window = preferences.window();
  preferences.showWindow();
  window->close();
  QApplication::processEvents();

  EXPECT_EQ(lastWindowClosed.count(), 0);
  ASSERT_FALSE(window.isNull());
  EXPECT_FALSE(window->isVisible());

  // The same controller shows the same window again.
  preferences.showWindow();
  EXPECT_EQ(preferences.window(), window.data());
  EXPECT_TRUE(window->isVisible());
  window->close();
}

TEST_F(CVWindowControllerTest, TheProgressWindowIsNoManagedWindow) {
  preferences.showWindow();
  const auto progress = TerminalProgressWindowController::display(QStringLiteral("Updating"),
                                                                  QStringLiteral("Please wait"));
  progress->close();
  QApplication::processEvents();
  EXPECT_EQ(App::shared().openWindows(), QStringList{QStringLiteral("Preferences")});
  // The single call comes from showing the preferences; the progress window's opening and closing
  // added none.
  EXPECT_EQ(policy->calls(), std::vector<bool>{true});
  preferences.window()->close();
}

TEST_F(CVWindowControllerTest, LogsItsEndAtPerformanceVerbosity) {
  CapturedLog log(Log::Verbosity::performance);
  { NamedWindowController warnings(QStringLiteral("Warnings")); }
  const QString text = log.qText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("[P] deinit: <Corvane.")));
  EXPECT_TRUE(text.endsWith(QStringLiteral(">.deinit\n")));
}

}  // namespace
