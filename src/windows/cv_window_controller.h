#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QEvent;
class QWidget;

// The base of the managed windows (preferences, domain list, onboarding, warnings). While at
// least one of them is open the application shows as a regular one; with none it lives in the
// menu bar alone. Each one reports its opening and closing to App, whose list of open window
// names decides that.
//
// A controller outlives its window's closing: closing only hides the window, so the application
// keeps the controller and shows the same window again. Closing the last window never ends the
// application. Main thread only.
class CVWindowController : public QObject {
  Q_OBJECT

public:
  ~CVWindowController() override;
  CVWindowController(const CVWindowController&) = delete;
  CVWindowController& operator=(const CVWindowController&) = delete;

  // The window's entry in App's list of open windows.
  virtual QString windowName() const = 0;

  // Brings the window to the front, makes it active and counts it as open.
  virtual void showWindow();

  QWidget* window() const { return ownedWindow.get(); }

protected:
  CVWindowController();

  // Takes `window` as this controller's window and watches it for its closing.
  void setWindow(std::unique_ptr<QWidget> window);

  // The window is about to close: it no longer counts as open.
  virtual void windowWillClose();

  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // How the object introduces itself in the log: its most derived class, as far as it is known.
  void rememberDescription();

  std::unique_ptr<QWidget> ownedWindow;
  QString description;
};
