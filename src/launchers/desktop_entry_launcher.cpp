#include "launchers/desktop_entry_launcher.h"

#include "base/log.h"
#include "base/process/active_shell.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

QStringList absoluteFolders(const QString& list) {
  QStringList result;
  for (const QString& folder : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    // Relative entries are meaningless here and ignored, as the XDG rules say.
    if (QDir::isAbsolutePath(folder)) {
      result.append(folder);
    }
  }
  return result;
}

bool isExecutableFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

// The desktop files under one applications folder, by their id: the path below the folder with
// "/" written as "-" (so "kde/konsole.desktop" is "kde-konsole.desktop"), in a stable order.
QList<std::pair<QString, QString>> desktopFilesById(const QString& folder) {
  QList<std::pair<QString, QString>> files;
  const QDir root(folder);
  QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QString id = root.relativeFilePath(path);
    id.replace(QLatin1Char('/'), QLatin1Char('-'));
    files.append({id, path});
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<DesktopEntry> readEntry(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  return DesktopEntry::parse(QString::fromUtf8(file.readAll()));
}

bool matches(const DesktopEntry& entry, const QString& id, const QString& name) {
  QString bareId = id;
  bareId.chop(int(qstrlen(".desktop")));
  return entry.name.compare(name, Qt::CaseInsensitive) == 0 ||
         bareId.compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace

DesktopEntryLauncher::DesktopEntryLauncher() = default;

DesktopEntryLauncher::DesktopEntryLauncher(QStringList commandFolders)
    : fixedCommandFolders(std::move(commandFolders)) {
}

QStringList DesktopEntryLauncher::applicationFolders() {
  QStringList dataFolders;
  const QString home = qEnvironmentVariable("XDG_DATA_HOME");
  dataFolders.append(
      QDir::isAbsolutePath(home) ? home : QDir::homePath() + QStringLiteral("/.local/share"));
  QStringList system = absoluteFolders(qEnvironmentVariable("XDG_DATA_DIRS"));
  if (system.isEmpty()) {
    system = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
  }
  dataFolders.append(system);

  QStringList result;
  for (const QString& folder : std::as_const(dataFolders)) {
    result.append(QDir::cleanPath(folder + QStringLiteral("/applications")));
  }
  return result;
}

QStringList DesktopEntryLauncher::commandNames(const QString& name) {
  static const QHash<QString, QStringList> known = {
      {QStringLiteral("PhpStorm"), {QStringLiteral("phpstorm"), QStringLiteral("phpstorm.sh")}},
      {QStringLiteral("Visual Studio Code"), {QStringLiteral("code")}},
      {QStringLiteral("Sublime Text"), {QStringLiteral("subl")}},
      {QStringLiteral("Sublime Merge"), {QStringLiteral("smerge")}},
  };
  return known.value(name, {name});
}

QStringList DesktopEntryLauncher::searchFolders() const {
  if (fixedCommandFolders) {
    return *fixedCommandFolders;
  }
  QStringList folders = absoluteFolders(ActiveShell::shared()->PATH().trimmed());
  if (folders.isEmpty()) {
    // The login shell did not answer; the PATH this process was started with is the next best.
    folders = absoluteFolders(qEnvironmentVariable("PATH"));
  }
  return folders;
}

std::optional<QString> DesktopEntryLauncher::resolveProgram(const QString& word,
                                                            const QStringList& folders) const {
  if (QDir::isAbsolutePath(word)) {
    return isExecutableFile(word) ? std::optional(word) : std::nullopt;
  }
  if (word.isEmpty() || word.contains(QLatin1Char('/'))) {
    return std::nullopt;
  }
  for (const QString& folder : folders) {
    const QString candidate = folder + QLatin1Char('/') + word;
    if (isExecutableFile(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::optional<ProgramLaunch> DesktopEntryLauncher::launchFor(const DesktopEntry& entry,
                                                             const QStringList& folders) const {
  if (entry.type != QLatin1String("Application") || entry.hidden || entry.noDisplay) {
    return std::nullopt;
  }
  if (!entry.tryExec.isEmpty() && !resolveProgram(entry.tryExec, folders)) {
    return std::nullopt;
  }
  const std::optional<ExecWords> exec = entry.execWords();
  if (!exec) {
    return std::nullopt;
  }
  const std::optional<QString> program = resolveProgram(exec->words.first(), folders);
  if (!program) {
    return std::nullopt;
  }
  const QStringList arguments = exec->words.mid(1);
  const qsizetype position = exec->pathWord ? *exec->pathWord - 1 : arguments.size();
  return ProgramLaunch{*program, arguments, std::max<qsizetype>(position, 0)};
}

std::optional<ProgramLaunch> DesktopEntryLauncher::findDesktopEntry(
    const QString& name, const QStringList& folders, const QDeadlineTimer& deadline) const {
  // An id met once hides the files of the same id in the folders after it, used or not.
  QSet<QString> seen;
  for (const QString& applications : applicationFolders()) {
    for (const auto& [id, path] : desktopFilesById(applications)) {
      if (deadline.hasExpired()) {
        return std::nullopt;
      }
      if (seen.contains(id)) {
        continue;
      }
      seen.insert(id);
      const std::optional<DesktopEntry> entry = readEntry(path);
      if (!entry || !matches(*entry, id, name)) {
        continue;
      }
      if (auto launch = launchFor(*entry, folders)) {
        return launch;
      }
    }
  }
  return std::nullopt;
}

std::optional<ProgramLaunch> DesktopEntryLauncher::findCommand(const QString& name,
                                                               const QStringList& folders) const {
  for (const QString& command : commandNames(name)) {
    if (auto program = resolveProgram(command, folders)) {
      return ProgramLaunch{*program, {}, 0};
    }
  }
  return std::nullopt;
}

std::optional<ProgramLaunch> DesktopEntryLauncher::find(const QString& name,
                                                        const QDeadlineTimer& deadline) const {
  const QStringList folders = searchFolders();
  if (auto launch = findDesktopEntry(name, folders, deadline)) {
    return launch;
  }
  if (deadline.hasExpired()) {
    return std::nullopt;
  }
  return findCommand(name, folders);
}

bool DesktopEntryLauncher::isInstalled(const QString& name, std::chrono::milliseconds timeout) {
  return find(name, QDeadlineTimer(timeout)).has_value();
}

void DesktopEntryLauncher::open(const QString& name, const QString& path) {
  const std::optional<ProgramLaunch> launch = find(name, QDeadlineTimer(QDeadlineTimer::Forever));
  if (!launch) {
    Log::warning(QStringLiteral("No program was found for ") + name + QStringLiteral("."));
    return;
  }
  QProcess process;
  process.setProgram(launch->program);
  process.setArguments(launch->argumentsFor(path));
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  if (!process.startDetached()) {
    Log::warning(QStringLiteral("Could not start ") + launch->program + QStringLiteral("."));
  }
}
