#pragma once

#include "app/ui_interfaces/progress_window.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

// A progress window for tests: keeps what it shows (main thread). Like the real window it
// ignores console text once closed.
class RecordingProgressWindow : public ProgressWindow {
public:
  RecordingProgressWindow(QString title, QString description)
      : title(std::move(title)), description(std::move(description)) {}

  void addToConsole(const QString& text) override {
    if (!closed) {
      console += text;
    }
  }
  void setTexts(const QString& newTitle, const QString& newDescription) override {
    title = newTitle;
    description = newDescription;
  }
  void setStatus(Status newStatus) override { statuses.push_back(newStatus); }
  void close() override { closed = true; }

  QString title;
  QString description;
  QString console;
  std::vector<Status> statuses;
  bool closed = false;
};

// Opens recording windows and keeps each one, with whether the PHP environment was busy when
// it opened.
class RecordingProgressWindowPresenter : public ProgressWindowPresenter {
public:
  explicit RecordingProgressWindowPresenter(std::function<bool()> busyProbe = {})
      : probe(std::move(busyProbe)) {}

  std::shared_ptr<ProgressWindow> display(const QString& title,
                                          const QString& description) override {
    windows.push_back(std::make_shared<RecordingProgressWindow>(title, description));
    busyWhenOpened.push_back(probe && probe());
    return windows.back();
  }

  std::vector<std::shared_ptr<RecordingProgressWindow>> windows;
  std::vector<bool> busyWhenOpened;

private:
  std::function<bool()> probe;
};
