#include "base/files/undecodable_home.h"

#include "base/log.h"

#include <QFile>

#include <atomic>

bool UndecodableHome::roundTrips(const QByteArray& bytes) {
  return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

std::optional<QString> UndecodableHome::lossyForm() {
  const QByteArray home = qgetenv("HOME");
  if (home.isEmpty() || roundTrips(home)) {
    return std::nullopt;
  }
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true)) {
    Log::warning(
        QStringLiteral("The home folder's name is not valid UTF-8; nothing under it is "
                       "read, written or handed to a command."));
  }
  return QFile::decodeName(home);
}

bool UndecodableHome::isUnderLossyHome(const QString& path) {
  const std::optional<QString> home = lossyForm();
  return home && (path == *home || path.startsWith(*home + QLatin1Char('/')));
}

bool UndecodableHome::appearsIn(const QString& commandLine) {
  const std::optional<QString> home = lossyForm();
  return home && commandLine.contains(*home);
}
