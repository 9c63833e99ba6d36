/*
 * Passes the request on to TerminalProgressWindowController::display() and returns its controller
 * as a ProgressWindow.
 */
#include "windows/terminal_progress_window_presenter.h"

#include "windows/terminal_progress_window_controller.h"

std::shared_ptr<ProgressWindow> TerminalProgressWindowPresenter::display(
    const QString& title, const QString& description) {
  return TerminalProgressWindowController::display(title, description);
}
