#pragma once

#include "menu/views/services_view_model.h"

#include <QWidget>

class BusyIndicator;
class QLabel;
class QToolButton;

// One service of the grid: its formula name over its control (a spinner while busy, "?" when it
// is missing, a red "E" in error, a check mark when running, a red cross when stopped). The
// buttons never take keyboard focus. A click is passed on; the grid decides what it does.
class ServiceView : public QWidget {
  Q_OBJECT

public:
  explicit ServiceView(QWidget* parent = nullptr);

  void display(const ServicesViewModel::Cell& cell);
  const ServicesViewModel::Cell& cell() const { return shown; }

  QString shownLabel() const;
  // The control on screen now.
  ServicesViewModel::Control shownControl() const { return shown.control; }
  QToolButton* button() const { return control; }

Q_SIGNALS:
  void clicked(const ServicesViewModel::Cell& cell);

private:
  QLabel* label;
  QToolButton* control;
  BusyIndicator* spinner;
  ServicesViewModel::Cell shown;
};
