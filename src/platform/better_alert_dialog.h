#pragma once

#include "base/alerts/alert_presenter.h"

#include <QDialog>

class QAbstractButton;
class QLabel;
class QPushButton;
class QSpacerItem;

// The modal alert window: the application's icon, a title, a subtitle, a description that is
// hidden when empty, and up to three buttons whose actions decide when and with which code the
// alert ends. Escape and the window's close request do nothing: only the buttons end an alert,
// so a caller always learns which choice was made.
class BetterAlertDialog : public QDialog, public BetterAlertVC {
  Q_OBJECT

public:
  explicit BetterAlertDialog(BetterAlertContent alert, QWidget* parent = nullptr);
  ~BetterAlertDialog() override;

  void closeWithResponse(int code) override;

  // Centred horizontally on the screen's visible area and 70 points above its vertical centre.
  static QPoint placement(const QRect& visibleFrame, const QSize& window);
  // Moves the window there on its own screen; a window on no screen stays where it is.
  void placeOnScreen();

  QAbstractButton* button(AlertButtonRole role) const;

  // The response of the last button the alert shows (the tertiary, else the secondary, else the
  // primary one), as if it had been pressed without an action of its own.
  static int lastButtonResponse(const BetterAlertContent& alert);

public Q_SLOTS:
  void reject() override;
  // Ends the alert with lastButtonResponse, running no button's action.
  void closeAsByLastButton();

protected:
  void showEvent(QShowEvent* event) override;

private:
  QPushButton* makeButton(AlertButtonRole role, const QString& objectName);
  void makeHelpStyle(QPushButton* button);

  BetterAlertContent content;
  QLabel* imageView = nullptr;
  QLabel* labelTitle = nullptr;
  QLabel* labelSubtitle = nullptr;
  QLabel* labelDescription = nullptr;
  QPushButton* buttonPrimary = nullptr;
  QPushButton* buttonSecondary = nullptr;
  QPushButton* buttonTertiary = nullptr;
  QSpacerItem* primaryButtonTopMargin = nullptr;
};
