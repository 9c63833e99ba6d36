/*
 * Loads the description of a fake machine from JSON and puts it in place of the real one.
 * installFromEnvironment drives the path: load reads and parses the file, fromJson decodes the
 * members, and install sets up the doubles. Decoding finishes before anything is installed, so a
 * document of the wrong shape leaves nothing half replaced. Errors travel up as JsonDecodeError,
 * gather the names of the enclosing members, and end as a message on standard error.
 */
#include "base/doubles/testable_configuration.h"

#include "base/doubles/testable_file_system.h"
#include "base/files/active_file_system.h"
#include "base/files/tilde_expansion.h"
#include "base/machine_architecture.h"
#include "base/process/active_command.h"
#include "base/process/active_shell.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>

namespace {

// Hands every member of the required object member `name` to `store`; an error inside says
// which member of which map it came from ("shellOutput.php -v.items.0.delay").
template <class Store>
void forEachMember(const QJsonObject& document, const QString& name, Store store) {
  const QJsonObject object = Json::requireObject(document, name);
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    try {
      store(it.key(), it.value());
    } catch (const JsonDecodeError& error) {
      // The map's name and the key are added in one step, because store sees only the value and
      // cannot name either.
      throw error.within(name + QLatin1Char('.') + it.key());
    }
  }
}

QString decodeString(const QJsonValue& value) {
  // Checked first because toString() turns a value of another type into an empty string, which
  // would pass for a command with no output.
  if (!value.isString()) {
    throw JsonDecodeError(QStringLiteral("Expected a string."));
  }
  return value.toString();
}

}  // namespace

TestableConfiguration TestableConfiguration::fromJson(const QJsonValue& value) {
  const QJsonObject document = Json::asObject(value, QString());
  TestableConfiguration configuration;
  configuration.architecture = Json::requireString(document, QStringLiteral("architecture"));
  const QJsonValue files = Json::requireMember(document, QStringLiteral("filesystem"));
  try {
    configuration.filesystem = TestableFileSystem::filesFromJson(files);
  } catch (const JsonDecodeError& error) {
    throw error.within(QStringLiteral("filesystem"));
  }
  forEachMember(document, QStringLiteral("shellOutput"),
                [&](const QString& command, const QJsonValue& answer) {
                  configuration.shellOutput.insert(command, BatchFakeShellOutput::fromJson(answer));
                });
  forEachMember(document, QStringLiteral("commandOutput"),
                [&](const QString& command, const QJsonValue& output) {
                  configuration.commandOutput.insert(command, decodeString(output));
                });
  // Only a missing member keeps the default home; one that is present but not a string is an
  // error.
  if (document.contains(QStringLiteral("home"))) {
    configuration.home = Json::requireString(document, QStringLiteral("home"));
  }
  return configuration;
}

QJsonObject TestableConfiguration::toJson() const {
  QJsonObject shell;
  for (auto it = shellOutput.constBegin(); it != shellOutput.constEnd(); ++it) {
    shell.insert(it.key(), it.value().toJson());
  }
  QJsonObject commands;
  for (auto it = commandOutput.constBegin(); it != commandOutput.constEnd(); ++it) {
    commands.insert(it.key(), it.value());
  }
  // The home folder is written even when it is the default, and file paths keep their "~" because
  // the unexpanded map is used.
  return QJsonObject{{QStringLiteral("architecture"), architecture},
                     {QStringLiteral("filesystem"), TestableFileSystem::filesToJson(filesystem)},
                     {QStringLiteral("shellOutput"), shell},
                     {QStringLiteral("commandOutput"), commands},
                     {QStringLiteral("home"), home}};
}

TestableConfiguration TestableConfiguration::load(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    throw JsonDecodeError(QStringLiteral("The file cannot be read: %1.").arg(file.errorString()));
  }
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    throw JsonDecodeError(QStringLiteral("The file is not valid JSON: %1 at offset %2.")
                              .arg(parseError.errorString())
                              .arg(parseError.offset));
  }
  // An array at the top level is valid JSON, but object() would turn it into an empty object and
  // the error would then blame a missing member.
  if (!document.isObject()) {
    throw JsonDecodeError(QStringLiteral("Expected an object."));
  }
  return fromJson(document.object());
}

FakeFiles TestableConfiguration::expandedFiles() const {
  FakeFiles expanded;
  for (const auto& [path, file] : filesystem) {
    const QString full = expandTilde(path, home);
    // With the home "/Users/user", "~/a//b/" becomes "/Users/user/a/b". Two spellings can meet in
    // one key, and then the later one in map order wins: "~/a" sorts after "/Users/user/a" and
    // replaces it.
    expanded.insert_or_assign(full.isEmpty() ? full : QDir::cleanPath(full), file);
  }
  return expanded;
}

void TestableConfiguration::install() const {
  overrideMachineArchitecture(architecture);
  // The double gets the same home folder that expandedFiles() put into the keys; with another one,
  // a lookup through "~" would miss the stored entries.
  ActiveFileSystem::install(std::make_shared<TestableFileSystem>(expandedFiles(), home));
  ActiveShell::install(std::make_shared<TestableShell>(shellOutput));
  ActiveCommand::install(std::make_shared<TestableCommand>(commandOutput));
}

QString TestableConfiguration::describeFailure(const QString& fileName,
                                               const JsonDecodeError& error) {
  // Stays empty for errors about the file as a whole, so the message then has no "at member" part.
  const QString where =
      error.path.isEmpty() ? QString() : QStringLiteral(" at member \"%1\"").arg(error.path);
  return QStringLiteral("The test configuration \"%1\" cannot be used%2: %3")
      .arg(fileName, where, error.message);
}

bool TestableConfiguration::installFromEnvironment() {
  const QString fileName = qEnvironmentVariable(environmentVariable);
  // A variable that is set but empty counts the same as one that is not set.
  if (fileName.isEmpty()) {
    return false;
  }
  try {
    // When load throws, install is not reached and the active instances are left as they were.
    load(fileName).install();
  } catch (const JsonDecodeError& error) {
    const QByteArray message = describeFailure(fileName, error).toUtf8() + '\n';
    std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), stderr);
    std::fflush(stderr);
    // Ends the process here, so the program never goes on with the real file system, shell and
    // commands after a test configuration was asked for.
    std::exit(1);
  }
  return true;
}
