#pragma once

#include <QWidget>

class QTimer;

// A small spinning arc that stands for a command still running.
class BusyIndicator : public QWidget {
  Q_OBJECT

public:
  explicit BusyIndicator(int side, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {side, side}; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  int side;
  int angle = 0;
  QTimer* timer;
};
