#pragma once

#include "base/process/command_protocol.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>

// The in-memory direct command runner: answers from a map keyed by the command text, the path,
// one blank and the arguments joined by single blanks. Runs nothing. Safe to use from several
// threads.
class TestableCommand : public CommandProtocol {
public:
  using Commands = QHash<QString, QString>;

  explicit TestableCommand(Commands commands = {});

  Commands commands() const;
  void setCommands(Commands commands);
  void setCommand(const QString& commandText, const QString& output);

  // "/usr/bin/php -v"; with no arguments the text still ends in the blank ("/usr/bin/php ").
  static QString commandText(const QString& path, const QStringList& arguments);

  // The output stored for the command text as it is (`trimNewlines` is not applied), or an empty
  // text when there is none.
  QString execute(const QString& path, const QStringList& arguments, bool trimNewlines) override;

private:
  mutable std::mutex mutex;
  Commands outputs;
};
