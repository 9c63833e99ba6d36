#pragma once

#include <QLabel>

// The line under a sheet's fields that says why the input cannot be used. It keeps the same
// room whether it shows a message, a longer one or none, so the controls around it never move
// under a pointer that is about to click them.
class ValidationLine : public QLabel {
  Q_OBJECT

public:
  // Room for the longest message of the sheets at their width.
  static constexpr int lines = 3;

  explicit ValidationLine(QWidget* parent = nullptr);

protected:
  void changeEvent(QEvent* event) override;

private:
  void keepRoom();
};
