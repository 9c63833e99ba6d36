#include "base/files/undecodable_home.h"

#include "base/log.h"

#include <QFile>

#include <algorithm>
#include <atomic>

namespace {

// Only a text that holds the replacement character can hold the decoded form of such a home, so
// every other path (all but a few) is answered without looking at the environment.
bool mayHoldLossyText(const QString& text) {
  return text.contains(QChar(QChar::ReplacementCharacter));
}

}  // namespace

bool UndecodableHome::roundTrips(const QByteArray& bytes) {
  const bool ascii =
      std::all_of(bytes.begin(), bytes.end(), [](char byte) { return (byte & 0x80) == 0; });
  return ascii || QFile::encodeName(QFile::decodeName(bytes)) == bytes;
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
  if (!mayHoldLossyText(path)) {
    return false;
  }
  const std::optional<QString> home = lossyForm();
  return home && (path == *home || path.startsWith(*home + QLatin1Char('/')));
}

bool UndecodableHome::appearsIn(const QString& commandLine) {
  if (!mayHoldLossyText(commandLine)) {
    return false;
  }
  const std::optional<QString> home = lossyForm();
  return home && commandLine.contains(*home);
}
