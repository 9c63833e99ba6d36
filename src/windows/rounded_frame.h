#pragma once

#include <QColor>
#include <QWidget>

// A plain box with a thin rounded border, painted directly: a style sheet would do the same
// through a style of its own for every widget under it, which costs time and memory.
class RoundedFrame : public QWidget {
public:
  explicit RoundedFrame(QColor border, qreal radius, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor border;
  qreal radius;
};
