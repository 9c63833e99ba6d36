#pragma once

#include "base/files/file_opener_protocol.h"
#include "base/process/command_protocol.h"
#include "platform/administrator_prompt.h"
#include "support/recorded_events.h"

#include <QHash>
#include <QStringList>

#include <mutex>
#include <vector>

// Doubles of the menu views' tests, kept apart from those of other menu tests.
namespace menu_views {

// A direct command runner that records each call as its argument list (the path first) and
// answers canned output by path.
class RecordingCommand : public CommandProtocol {
public:
  void answer(const QString& path, const QString& output) {
    const std::lock_guard lock(mutex);
    outputs.insert(path, output);
  }
  std::vector<QStringList> calls() const {
    const std::lock_guard lock(mutex);
    return recorded;
  }
  QString execute(const QString& path, const QStringList& arguments, bool) override {
    const std::lock_guard lock(mutex);
    recorded.push_back(QStringList{path} + arguments);
    return outputs.value(path);
  }

private:
  mutable std::mutex mutex;
  QHash<QString, QString> outputs;
  std::vector<QStringList> recorded;
};

// Records what would have been opened or revealed.
class RecordingFileOpener : public FileOpenerProtocol {
public:
  void openWithDefaultApplication(const QString& path) override {
    requests.add(QStringLiteral("open ") + path);
  }
  void revealInFileManager(const QString& path) override {
    requests.add(QStringLiteral("reveal ") + path);
  }
  QStringList calls() const { return requests.all(); }

private:
  RecordedEvents requests;
};

// Records the command lines it is asked to run as root and answers as scripted.
class RecordingAdministratorPrompt : public AdministratorPrompt {
public:
  explicit RecordingAdministratorPrompt(std::optional<HomebrewPermissionError::Kind> outcome = {})
      : outcome(outcome) {}
  std::optional<HomebrewPermissionError::Kind> run(const QString& commandLine) override {
    commandLines << commandLine;
    return outcome;
  }
  std::optional<HomebrewPermissionError::Kind> outcome;
  QStringList commandLines;
};

}  // namespace menu_views
