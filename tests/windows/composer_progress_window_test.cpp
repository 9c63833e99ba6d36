#include "app/composer/composer_window.h"

#include "base/platform_dialect.h"
#include "base/process/active_shell.h"
#include "base/process/real_shell.h"
#include "base/text/localization.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "support/fake_composer.h"
#include "support/pump_events.h"
#include "windows/progress_view_controller.h"
#include "windows/terminal_progress_window_controller.h"
#include "windows/terminal_progress_window_presenter.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The Composer update with the real progress window: what the user sees at its end.
class ComposerProgressWindowTest : public testing::Test {
protected:
  // Runs the update and returns its progress window, looked up among the top-level widgets.
  QPointer<QWidget> run(const FakeComposer& composer) {
    ComposerWindow::Options options;
    options.closeDelay = 0ms;
    options.locateComposer = [path = composer.path()] { return std::optional<QString>(path); };
    std::optional<bool> outcome;
    QPointer<QWidget> window;
    ComposerWindow::make(options)->updateGlobalDependencies(
        false, [&outcome](bool succeeded) { outcome = succeeded; });
    // The update hands back no window, so it is recognised by its ProgressViewController child.
    // This happens before events are pumped, while the window is still up even with a close delay
    // of zero.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->findChild<ProgressViewController*>() != nullptr && widget->isVisible()) {
        window = widget;
      }
    }
    EXPECT_TRUE(pumpEventsUntil([&outcome] { return outcome.has_value(); }));
    // Lets work that was already queued when the outcome arrived run before the caller looks at
    // the window.
    QApplication::processEvents();
    return window;
  }

private:
  ActiveProgressWindowPresenter::Override presenter{
      std::make_shared<TerminalProgressWindowPresenter>()};
  ActiveMainMenu::Override menu{std::make_shared<DetachedMainMenu>()};
  ActiveShell::Override shell{std::make_shared<RealShell>(PlatformDialect::commandShell(),
                                                          QStringLiteral("/usr/bin:/bin"))};
};

TEST_F(ComposerProgressWindowTest, AFailedRunLeavesTheOutputUpBesideTheFailureTexts) {
  const FakeComposer composer(QStringLiteral("echo 'Problem 1: php ^8.3 is required' >&2; exit 2"));
  const QPointer<QWidget> window = run(composer);

  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  const auto* content = window->findChild<ProgressViewController*>();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->status(), ProgressWindow::Status::caution);
  EXPECT_EQ(content->labelTitle->text(), localized(QStringLiteral("alert.composer_failure.title")));
  // Only the end is compared, as other output may come first; the newline is the one echo adds.
  EXPECT_TRUE(content->consoleText().endsWith(QStringLiteral("Problem 1: php ^8.3 is required\n")));
  // A failed run leaves its window up, and run() would find it among the visible top-level widgets
  // in a later test.
  window->close();
  QApplication::processEvents();
}

TEST_F(ComposerProgressWindowTest, ASuccessfulRunClosesItsWindow) {
  const FakeComposer composer(QStringLiteral("echo 'Nothing to install, update or remove'"));
  const QPointer<QWidget> window = run(composer);
  EXPECT_TRUE(pumpEventsUntil([&window] { return window.isNull(); }));
}

}  // namespace
