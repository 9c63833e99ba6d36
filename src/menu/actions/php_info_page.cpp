#include "menu/actions/php_info_page.h"

#include "base/log.h"
#include "base/paths.h"
#include "base/process/active_command.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

QString errnoText() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

// Creates `path`, which must not exist yet (a link there is refused too), and writes `bytes`.
bool writeNewFile(const QString& path, const QByteArray& bytes) {
  const QByteArray name = QFile::encodeName(path);
  const int descriptor =
      ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    Log::error(QStringLiteral("Could not create ") + path + QStringLiteral(": ") + errnoText());
    return false;
  }
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t step = ::write(descriptor, bytes.constData() + written,
                                 static_cast<size_t>(bytes.size() - written));
    if (step < 0 && errno == EINTR) {
      continue;
    }
    if (step <= 0) {
      Log::error(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + errnoText());
      ::close(descriptor);
      return false;
    }
    written += step;
  }
  return ::close(descriptor) == 0;
}

std::optional<QString> makePrivateFolder(const QString& tempFolder) {
  // Qt gives an empty temp path when TMPDIR names nothing: never fall back to the root folder.
  if (tempFolder.isEmpty() || !QFileInfo(tempFolder).isDir()) {
    Log::error(QStringLiteral("There is no temporary folder to make the phpinfo page in: '") +
               tempFolder + QLatin1Char('\''));
    return std::nullopt;
  }
  QByteArray pattern = QFile::encodeName(tempFolder + QStringLiteral("/corvane_phpinfo.XXXXXX"));
  if (::mkdtemp(pattern.data()) == nullptr) {
    Log::error(QStringLiteral("Could not create a private folder in ") + tempFolder +
               QStringLiteral(": ") + errnoText());
    return std::nullopt;
  }
  return QFile::decodeName(pattern);
}

// The folder of the last page, removed once the next one is made.
std::mutex previousMutex;
QString previousFolder;

void replacePreviousFolder(const QString& folder) {
  QString old;
  {
    const std::lock_guard lock(previousMutex);
    old = std::exchange(previousFolder, folder);
  }
  if (!old.isEmpty()) {
    QDir(old).removeRecursively();
  }
}

}  // namespace

QString PhpInfoPage::phpCgi() {
  return Paths::binPath() + QStringLiteral("/php-cgi");
}

std::optional<QString> PhpInfoPage::create() {
  return create(QDir::tempPath());
}

std::optional<QString> PhpInfoPage::create(const QString& tempFolder) {
  const std::optional<QString> folder = makePrivateFolder(tempFolder);
  if (!folder) {
    return std::nullopt;
  }
  const QString sourcePath = *folder + QLatin1Char('/') + QLatin1String(sourceName);
  if (!writeNewFile(sourcePath, QByteArray(source))) {
    QDir(*folder).removeRecursively();
    return std::nullopt;
  }
  const QString html =
      ActiveCommand::shared()->execute(phpCgi(), {QStringLiteral("-q"), sourcePath}, false);
  const QString pagePath = *folder + QLatin1Char('/') + QLatin1String(pageName);
  if (!writeNewFile(pagePath, html.toUtf8())) {
    QDir(*folder).removeRecursively();
    return std::nullopt;
  }
  replacePreviousFolder(*folder);
  // The address the browser gets names the page as the system knows it (no link in between).
  const QString real = QFileInfo(pagePath).canonicalFilePath();
  return real.isEmpty() ? pagePath : real;
}
