#pragma once

#include "app/ui_interfaces/progress_window.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ProgressViewController;
class QEvent;
class QWidget;

// The progress window of a long-running command. Not a managed window: it never counts as
// open for the activation policy. Made anew for every run by display().
//
// The window belongs to itself: it stays on screen after its controller is gone (a failed run
// leaves it up for the user to read) and is destroyed when the user closes it. Main thread,
// except addToConsole.
class TerminalProgressWindowController
    : public QObject,
      public ProgressWindow,
      public std::enable_shared_from_this<TerminalProgressWindowController> {
  Q_OBJECT

public:
  // Opens a new window with the texts (already localised) in the top-right corner of the screen
  // and brings it to the front.
  static std::shared_ptr<TerminalProgressWindowController> display(const QString& title,
                                                                   const QString& description);
  ~TerminalProgressWindowController() override;

  // Any thread; returns at once. On the main thread the text is appended at once; from another
  // thread it is appended later on the main thread, in the order that thread called. Once the
  // window is closed, nothing happens.
  void addToConsole(const QString& text) override;
  void setTexts(const QString& title, const QString& description) override;
  void setStatus(Status status) override;
  void close() override;

  // Both null once the window has closed.
  QWidget* window() const;
  ProgressViewController* contentViewController() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TerminalProgressWindowController();

  void windowWillClose();

  QPointer<QWidget> windowWidget;
  QPointer<ProgressViewController> content;
};
