/*
 * Opens real progress windows and checks what their controller does to them, from opening to
 * closing. A test calls the controller and reads the result from the window or from the content
 * view controller it hands out. Calls made on the main thread show their effect at once, while
 * appends from another thread wait in the event queue. The tests pump events themselves, so
 * settle() has to run before queued text or the deletion of a closed window is checked.
 */
#include "windows/terminal_progress_window_controller.h"

#include "base/jobs/jobs.h"
#include "support/captured_log.h"
#include "support/pump_events.h"
#include "windows/place_window_top_right.h"
#include "windows/progress_view_controller.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <thread>

namespace {

using Status = ProgressWindow::Status;

class TerminalProgressWindowTest : public testing::Test {
protected:
  // Dereferences the controller without a null check, so a test that resets it must put another in
  // its place. Where window() gives null, nothing is left to close.
  void TearDown() override {
    if (const QPointer<QWidget> open = controller->window()) {
      open->close();
      QApplication::processEvents();
    }
  }

  // Runs the queued appends.
  static void settle() {
    // processEvents() handles what is pending and does not wait for more, so a sending thread must
    // be finished first. The further rounds pick up events posted during the earlier ones.
    for (int round = 0; round < 3; ++round) {
      QApplication::processEvents();
    }
  }

  // Built anew with the fixture for each test, so no text or status carries over. It creates
  // widgets and needs the QApplication to exist by then.
  std::shared_ptr<TerminalProgressWindowController> controller =
      TerminalProgressWindowController::display(QStringLiteral("Updating global packages"),
                                                QStringLiteral("Composer is working."));
};

TEST_F(TerminalProgressWindowTest, OpensInTheTopRightCornerWithItsTexts) {
  ASSERT_NE(controller->window(), nullptr);
  EXPECT_TRUE(controller->window()->isVisible());
  EXPECT_EQ(controller->window()->frameGeometry().topLeft(),
            topRightPosition(QGuiApplication::primaryScreen()->availableGeometry(),
                             controller->window()->frameGeometry().size()));
  const ProgressViewController* content = controller->contentViewController();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->labelTitle->text(), QStringLiteral("Updating global packages"));
  EXPECT_EQ(content->labelDescription->text(), QStringLiteral("Composer is working."));
  EXPECT_EQ(content->status(), Status::info);
}

TEST_F(TerminalProgressWindowTest, AppendsTextAsItStandsAndScrollsToTheEnd) {
  controller->addToConsole(QStringLiteral("a"));
  controller->addToConsole(QStringLiteral("b\n"));
  // So many lines because text that fits the view would pass the scroll check without any
  // scrolling.
  for (int line = 0; line < 200; ++line) {
    controller->addToConsole(QStringLiteral("line %1\n").arg(line));
  }

  const ProgressViewController* content = controller->contentViewController();
  // The first two appends must join to "ab" on one line: a line break appears only where the
  // caller sent one.
  EXPECT_TRUE(content->consoleText().startsWith(QStringLiteral("ab\nline 0\n")));
  EXPECT_TRUE(content->consoleText().endsWith(QStringLiteral("line 199\n")));
  EXPECT_TRUE(content->isScrolledToEnd());
}

TEST_F(TerminalProgressWindowTest, KeepsTheOrderOfAppendsFromAnotherThread) {
  std::thread writer([this] {
    for (int line = 0; line < 500; ++line) {
      controller->addToConsole(QString::number(line) + QLatin1Char('\n'));
    }
  });
  // join() blocks the main thread without handling events, so the text is still empty at the next
  // check however fast the writer was.
  writer.join();
  EXPECT_TRUE(controller->contentViewController()->consoleText().isEmpty())
      << "another thread's appends happen on the main thread";
  settle();

  QString expected;
  for (int line = 0; line < 500; ++line) {
    expected += QString::number(line) + QLatin1Char('\n');
  }
  EXPECT_EQ(controller->contentViewController()->consoleText(), expected);
}

TEST_F(TerminalProgressWindowTest, ShowsAFailure) {
  controller->setStatus(Status::caution);
  controller->setTexts(QStringLiteral("It failed"), QStringLiteral("Read the output."));
  const ProgressViewController* content = controller->contentViewController();
  EXPECT_EQ(content->status(), Status::caution);
  EXPECT_EQ(content->labelTitle->text(), QStringLiteral("It failed"));
  EXPECT_FALSE(content->imageViewType->pixmap().isNull());
}

TEST_F(TerminalProgressWindowTest, DropsOutputThatArrivesAfterTheUserClosedIt) {
  // A QPointer turns null when the widget is destroyed, where a plain pointer would dangle.
  const QPointer<QWidget> window = controller->window();
  controller->addToConsole(QStringLiteral("before\n"));
  window->close();
  controller->addToConsole(QStringLiteral("after\n"));
  controller->setTexts(QStringLiteral("late"), QStringLiteral("late"));
  controller->setStatus(Status::caution);
  settle();

  EXPECT_EQ(controller->contentViewController(), nullptr);
  EXPECT_TRUE(window.isNull()) << "a closed progress window is not kept";
}

TEST_F(TerminalProgressWindowTest, StaysOnScreenAfterItsControllerIsGone) {
  const QPointer<QWidget> window = controller->window();
  // Has to be in place before the reset, as the message is logged while the controller is
  // destroyed.
  CapturedLog log(Log::Verbosity::performance);
  controller.reset();
  settle();
  EXPECT_TRUE(log.qText().contains(
      QStringLiteral("[P] deinit: <Corvane.TerminalProgressWindowController: 0x")));
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());

  // With no controller left, closing alone must still destroy the window.
  window->close();
  settle();
  EXPECT_TRUE(window.isNull());
  controller = TerminalProgressWindowController::display({}, {});  // for the tear-down
}

// Not a check: with CORVANE_SCREENSHOT_DIR set, leaves a picture of the window there.
TEST_F(TerminalProgressWindowTest, RendersAPicture) {
  controller->addToConsole(QStringLiteral(
      "'/opt/homebrew/bin/composer' global update\nChanged current directory to "
      "/Users/nico/.composer\nLoading composer repositories with package information\n"
      "Updating dependencies\nLock file operations: 0 installs, 2 updates, 0 removals\n"));
  settle();
  const QPixmap picture = controller->window()->grab();
  EXPECT_FALSE(picture.isNull());
  // An unset variable reads as an empty string, and then no file is written.
  const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    picture.save(QDir(folder).filePath(QStringLiteral("progress_window.png")));
    controller->setStatus(Status::caution);
    controller->setTexts(QStringLiteral("Composer's global update failed"),
                         QStringLiteral("The output of Composer is shown below. Close this window "
                                        "when you have read it."));
    controller->window()->grab().save(
        QDir(folder).filePath(QStringLiteral("progress_window_failed.png")));
  }
}

}  // namespace
