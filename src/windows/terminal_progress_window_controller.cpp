/*
 * Puts up a free-standing window for the output of a running command and feeds it text and status.
 * The controller holds the window and its content through QPointers and checks them before use, so
 * calls that come after the user has closed the window do nothing. A close is noticed by the event
 * filter, which deletes the content at once, while Qt deletes the window itself. Text from other
 * threads is passed to the main thread together with a weak pointer to the controller.
 */
#include "windows/terminal_progress_window_controller.h"

#include "base/jobs/jobs.h"
#include "base/log.h"
#include "windows/place_window_top_right.h"
#include "windows/progress_view_controller.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr QSize windowSize(600, 400);

}  // namespace

std::shared_ptr<TerminalProgressWindowController> TerminalProgressWindowController::display(
    const QString& title, const QString& description) {
  // The constructor is private, so std::make_shared cannot be used. The shared_ptr has to exist
  // before addToConsole() is called from another thread, as weak_from_this() is empty without an
  // owner.
  std::shared_ptr<TerminalProgressWindowController> controller(
      new TerminalProgressWindowController);
  QWidget& window = *controller->windowWidget;
  window.setWindowTitle(title);
  window.show();
  window.raise();
  placeWindowTopRight(window);
  controller->setTexts(title, description);
  window.activateWindow();
  return controller;
}

TerminalProgressWindowController::TerminalProgressWindowController() {
  // No parent: the window lives on its own until closed, whatever becomes of this controller.
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose, true);
  // An open progress window must not keep the application running after its other windows have
  // closed.
  window->setAttribute(Qt::WA_QuitOnClose, false);
  window->resize(windowSize);
  content = new ProgressViewController(window);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  // Qt drops the filter by itself when the controller is destroyed first, so the window may
  // outlive it.
  window->installEventFilter(this);
  windowWidget = window;
}

TerminalProgressWindowController::~TerminalProgressWindowController() {
  Log::performance(QStringLiteral("deinit: <Corvane.TerminalProgressWindowController: 0x%1>.deinit")
                       .arg(reinterpret_cast<quintptr>(this), 0, 16));
}

QWidget* TerminalProgressWindowController::window() const {
  return windowWidget.data();
}

ProgressViewController* TerminalProgressWindowController::contentViewController() const {
  return content.data();
}

void TerminalProgressWindowController::addToConsole(const QString& text) {
  if (Jobs::isMainThread()) {
    // At once: output queued behind the end of a run would be lost with this controller.
    if (content) {
      content->append(text);
    }
    return;
  }
  Jobs::onMainThread(weak_from_this(), [this, text] {
    if (content) {
      content->append(text);
    }
  });
}

void TerminalProgressWindowController::setTexts(const QString& title, const QString& description) {
  if (content) {
    content->setTitle(title);
    content->setDescription(description);
  }
}

void TerminalProgressWindowController::setStatus(Status status) {
  if (content) {
    content->setStatus(status);
  }
}

void TerminalProgressWindowController::close() {
  if (windowWidget) {
    windowWidget->close();
  }
}

bool TerminalProgressWindowController::eventFilter(QObject* watched, QEvent* event) {
  // The event is only watched, not consumed: it goes on to the window, and the close takes its
  // course.
  if (watched == windowWidget.data() && event->type() == QEvent::Close) {
    windowWillClose();
  }
  return QObject::eventFilter(watched, event);
}

void TerminalProgressWindowController::windowWillClose() {
  // The console goes with its content: output that arrives later has nowhere to go.
  delete content.data();
}
