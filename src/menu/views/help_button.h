#pragma once

#include <QAbstractButton>

#include <functional>

// The small round "?" button of the embedded views: a 14-point circle with a thin outline and a
// soft shadow. It never takes keyboard focus, so tabbing and the menu's keyboard navigation pass
// it by. Each press runs the action once, on the main thread.
class HelpButton : public QAbstractButton {
  Q_OBJECT

public:
  explicit HelpButton(std::function<void()> action, QWidget* parent = nullptr);

  static constexpr int diameter = 14;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::function<void()> action;
};
