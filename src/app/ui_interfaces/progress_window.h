#pragma once

#include "base/jobs/active_instance.h"

#include <QString>

#include <memory>

// A window that shows a long-running command while it runs: a title, a description, a status
// image and a console that grows with the command's output. The engine decides what it shows;
// the user interface draws it. Used on the main thread only.
class ProgressWindow {
public:
  enum class Status { info, caution };

  virtual ~ProgressWindow() = default;

  // Appends `text` unchanged (the caller supplies any line breaks) and scrolls to the end. Once
  // the user has closed the window, nothing happens.
  virtual void addToConsole(const QString& text) = 0;
  virtual void setTexts(const QString& title, const QString& description) = 0;
  virtual void setStatus(Status status) = 0;
  virtual void close() = 0;
};

// Opens progress windows: a new one for every call, shown at once.
class ProgressWindowPresenter {
public:
  virtual ~ProgressWindowPresenter() = default;
  // Texts already localised.
  virtual std::shared_ptr<ProgressWindow> display(const QString& title,
                                                  const QString& description) = 0;
};

// Without a user interface nothing is shown; the command still runs.
class DetachedProgressWindowPresenter : public ProgressWindowPresenter {
public:
  std::shared_ptr<ProgressWindow> display(const QString&, const QString&) override {
    return std::make_shared<Detached>();
  }

private:
  class Detached : public ProgressWindow {
  public:
    void addToConsole(const QString&) override {}
    void setTexts(const QString&, const QString&) override {}
    void setStatus(Status) override {}
    void close() override {}
  };
};

class ActiveProgressWindowPresenter
    : public ActiveInstance<ProgressWindowPresenter, ActiveProgressWindowPresenter> {
public:
  static std::shared_ptr<ProgressWindowPresenter> makeDefault() {
    return std::make_shared<DetachedProgressWindowPresenter>();
  }
};
