#pragma once

#include "app/ui_interfaces/progress_window.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;

// The content of a progress window: a status image, a title, a description and a console that
// grows as a command's output arrives.
class ProgressViewController : public QWidget {
  Q_OBJECT

public:
  explicit ProgressViewController(QWidget* parent = nullptr);
  ~ProgressViewController() override;

  void setTitle(const QString& title);
  void setDescription(const QString& description);
  void setStatus(ProgressWindow::Status status);
  ProgressWindow::Status status() const { return shownStatus; }

  // Appends `text` as it stands and scrolls to the end of the console.
  void append(const QString& text);
  QString consoleText() const;
  // Whether the console shows its last line.
  bool isScrolledToEnd() const;

  QLabel* labelTitle = nullptr;
  QLabel* labelDescription = nullptr;
  QPlainTextEdit* textView = nullptr;
  QLabel* imageViewType = nullptr;

private:
  ProgressWindow::Status shownStatus = ProgressWindow::Status::info;
};
