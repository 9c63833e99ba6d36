/*
 * Answers commands from a stored map and starts no process. One mutex guards the map, and it is
 * copied out or replaced whole, so no caller holds a reference into it.
 */
#include "base/doubles/testable_command.h"

#include <utility>

TestableCommand::TestableCommand(Commands commands) : outputs(std::move(commands)) {
}

TestableCommand::Commands TestableCommand::commands() const {
  const std::lock_guard lock(mutex);
  return outputs;
}

void TestableCommand::setCommands(Commands commands) {
  const std::lock_guard lock(mutex);
  outputs = std::move(commands);
}

void TestableCommand::setCommand(const QString& commandText, const QString& output) {
  const std::lock_guard lock(mutex);
  outputs.insert(commandText, output);
}

QString TestableCommand::commandText(const QString& path, const QStringList& arguments) {
  // Arguments are joined without quoting: the single argument "a b" gives the same key as the two
  // arguments "a" and "b".
  return path + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
}

QString TestableCommand::execute(const QString& path, const QStringList& arguments, bool) {
  const QString text = commandText(path, arguments);
  const std::lock_guard lock(mutex);
  return outputs.value(text);
}
