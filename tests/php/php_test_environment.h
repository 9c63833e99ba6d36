/*
 * Puts in-memory doubles behind the active shell, command runner, file system and user defaults,
 * so a test decides what PHP code finds on the machine. A test builds the environment first, then
 * registers command outputs and files through the setters. The recording runner lists afterwards
 * what was asked for.
 */
#pragma once

#include "base/doubles/testable_command.h"
#include "base/doubles/testable_file_system.h"
#include "base/doubles/testable_shell.h"
#include "base/files/active_file_system.h"
#include "base/paths.h"
#include "base/process/active_command.h"
#include "base/process/active_shell.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "support/recorded_events.h"

#include <QStringList>

#include <memory>

// The in-memory direct command runner that also keeps, in order, every command it was asked
// to run.
class RecordingCommand : public TestableCommand {
public:
  QString execute(const QString& path, const QStringList& arguments, bool trimNewlines) override {
    // Noted before the base class answers, so a command without a registered output is listed too.
    // The trimNewlines choice leaves no trace in the list.
    ran.add(commandText(path, arguments));
    return TestableCommand::execute(path, arguments, trimNewlines);
  }

  QStringList calls() const { return ran.all(); }

private:
  RecordedEvents ran;
};

// An Intel Mac in memory: the in-memory shell, command runner, file system and user defaults in
// place for the object's lifetime, with the Homebrew prefix /usr/local.
class PhpTestEnvironment {
public:
  static QString phpConfigCommand() {
    return QStringLiteral("/usr/local/bin/php-config --version");
  }
  static QString limitCommand(const QString& key) {
    // For memory_limit this gives: /usr/local/bin/php -r echo ini_get('memory_limit'); with no
    // shell quotes around the code, as it is one argument.
    return QStringLiteral("/usr/local/bin/php -r echo ini_get('") + key + QStringLiteral("');");
  }
  static QString scannedFilesCommand() {
    return QStringLiteral("/usr/local/bin/php -r echo php_ini_scanned_files();");
  }

  void setLinkedVersion(const QString& phpConfigOutput) {
    command->setCommand(phpConfigCommand(), phpConfigOutput);
  }
  void setLimits(const QString& memory, const QString& upload, const QString& post) {
    command->setCommand(limitCommand(QStringLiteral("memory_limit")), memory);
    command->setCommand(limitCommand(QStringLiteral("upload_max_filesize")), upload);
    command->setCommand(limitCommand(QStringLiteral("post_max_size")), post);
  }
  void addFile(const QString& path, const QString& text = QString()) {
    files->setFile(path, FakeFile::text(text));
  }

  // The doubles must stay declared above the guards: members are built in order of declaration,
  // and each guard needs a finished double. Destruction runs the other way, so the guards go
  // first.
  std::shared_ptr<TestableShell> shell = std::make_shared<TestableShell>();
  std::shared_ptr<RecordingCommand> command = std::make_shared<RecordingCommand>();
  std::shared_ptr<TestableFileSystem> files = std::make_shared<TestableFileSystem>();
  std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();

private:
  // Fits the /usr/local paths written out in the command texts above.
  Paths::PrefixOverride intel{Paths::HomebrewDir::usr};
  ActiveShell::Override shellGuard{shell};
  ActiveCommand::Override commandGuard{command};
  ActiveFileSystem::Override fileSystemGuard{files};
  ActiveUserDefaults::Override defaultsGuard{defaults};
};
