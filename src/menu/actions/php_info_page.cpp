#include "menu/actions/php_info_page.h"

#include "base/files/file_descriptor.h"
#include "base/files/guarded_folder.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process/active_command.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

namespace {

QString errnoText() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

// A folder of the pages as we made it: where it lies, its name there and which folder it is, so
// that only that very folder is ever removed, never one put in its place.
struct MadeFolder {
  QString parent;
  QByteArray name;
  dev_t device = 0;
  ino_t inode = 0;

  QString path() const { return parent + QLatin1Char('/') + QFile::decodeName(name); }
};

// Creates `name` in `folder`, which must not exist yet (a link there is refused too), and writes
// `bytes`.
bool writeNewFile(int folder, const char* name, const QByteArray& bytes, const QString& path) {
  const int descriptor =
      ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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

// A name like mkdtemp's, which nobody could have taken in advance.
QByteArray unguessableName() {
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QByteArray name("corvane_phpinfo.");
  for (int index = 0; index < 6; ++index) {
    name += letters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof letters - 1))];
  }
  return name;
}

// The temp folder, held by its descriptor, when nobody else can move what we make there (see
// GuardedFolder): another user who could would put a link in the place of our folder.
std::optional<GuardedFolder> soundTempFolder(const QString& tempFolder) {
  // Qt gives an empty temp path when TMPDIR names nothing: never fall back to the root folder.
  if (tempFolder.isEmpty() || !QFileInfo(tempFolder).isDir()) {
    Log::error(QStringLiteral("There is no temporary folder to make the phpinfo page in: '") +
               tempFolder + QLatin1Char('\''));
    return std::nullopt;
  }
  QString fault;
  std::optional<GuardedFolder> folder = GuardedFolder::open(tempFolder, false, fault);
  if (!folder) {
    Log::error(QStringLiteral("The phpinfo page is not made in ") + tempFolder +
               QStringLiteral(", where another user could change it: ") + fault);
  }
  return folder;
}

// A new folder of ours (mode 0700) in the temp folder, and its descriptor.
std::optional<std::pair<MadeFolder, int>> makePrivateFolder(const QString& tempFolder) {
  const std::optional<GuardedFolder> parent = soundTempFolder(tempFolder);
  if (!parent) {
    return std::nullopt;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    MadeFolder made{tempFolder, unguessableName()};
    if (::mkdirat(parent->descriptor(), made.name.constData(), 0700) != 0) {
      if (errno == EEXIST) {
        continue;
      }
      break;
    }
    const int folder = ::openat(parent->descriptor(), made.name.constData(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (folder < 0 || ::fstat(folder, &status) != 0) {
      break;
    }
    made.device = status.st_dev;
    made.inode = status.st_ino;
    return std::pair(made, folder);
  }
  Log::error(QStringLiteral("Could not create a private folder in ") + tempFolder +
             QStringLiteral(": ") + errnoText());
  return std::nullopt;
}

// Removes what we made, only: the source and the page, then the folder once empty; nothing when
// the entry is no longer the folder we made (then it is left, with a warning).
void removeMadeFolder(const MadeFolder& made) {
  QString fault;
  const std::optional<GuardedFolder> parent = GuardedFolder::open(made.parent, false, fault);
  if (!parent) {
    Log::warning(QStringLiteral("The old phpinfo page in ") + made.path() +
                 QStringLiteral(" is left: ") + fault);
    return;
  }
  const FileDescriptor folder(::openat(parent->descriptor(), made.name.constData(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0 && errno == ENOENT) {
    return;  // removed by someone else already
  }
  struct stat status {};
  if (folder.get() < 0 || ::fstat(folder.get(), &status) != 0 || status.st_dev != made.device ||
      status.st_ino != made.inode) {
    Log::warning(QStringLiteral("The old phpinfo page's folder ") + made.path() +
                 QStringLiteral(" is no longer the one Corvane made; it is left alone."));
    return;
  }
  for (const char* name : {PhpInfoPage::sourceName, PhpInfoPage::pageName}) {
    ::unlinkat(folder.get(), name, 0);
  }
  ::unlinkat(parent->descriptor(), made.name.constData(), AT_REMOVEDIR);
}

// The folder of the last page, removed once the next one is made.
std::mutex previousMutex;
std::optional<MadeFolder> previousFolder;

void replacePreviousFolder(const MadeFolder& folder) {
  std::optional<MadeFolder> old;
  {
    const std::lock_guard lock(previousMutex);
    old = std::exchange(previousFolder, folder);
  }
  if (old) {
    removeMadeFolder(*old);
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
  const auto made = makePrivateFolder(tempFolder);
  if (!made) {
    return std::nullopt;
  }
  const auto& [folder, descriptor] = *made;
  const FileDescriptor held(descriptor);
  const QString sourcePath = folder.path() + QLatin1Char('/') + QLatin1String(sourceName);
  if (!writeNewFile(held.get(), sourceName, QByteArray(source), sourcePath)) {
    removeMadeFolder(folder);
    return std::nullopt;
  }
  const QString html =
      ActiveCommand::shared()->execute(phpCgi(), {QStringLiteral("-q"), sourcePath}, false);
  const QString pagePath = folder.path() + QLatin1Char('/') + QLatin1String(pageName);
  if (!writeNewFile(held.get(), pageName, html.toUtf8(), pagePath)) {
    removeMadeFolder(folder);
    return std::nullopt;
  }
  replacePreviousFolder(folder);
  // The address the browser gets names the page as the system knows it (no link in between).
  const QString real = QFileInfo(pagePath).canonicalFilePath();
  return real.isEmpty() ? pagePath : real;
}
