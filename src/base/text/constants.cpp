/*
 * Supplies the fixed sets of PHP versions and the web addresses the application uses. Each value
 * is built at the first call and kept in a static local, so callers share one reference and
 * concurrent first calls are handled by the language. Page addresses come from a fixed domain,
 * cask addresses from the folder set for the build.
 */
#include "base/text/constants.h"

#include "base/text/update_address.h"

namespace {

// Every address the application opens lives under the project's own domain; the releases it reads
// are a build setting.
QUrl projectUrl(const char* path) {
  // In strict mode a malformed address gives an invalid QUrl instead of being quietly corrected.
  return QUrl(QStringLiteral("https://corvane.example") + QString::fromLatin1(path),
              QUrl::StrictMode);
}

// A cask file in the folder this build reads its releases from; empty when it names none.
QUrl caskUrl(const char* file) {
  const QString folder = QString::fromUtf8(UpdateAddress::caskFolder);
  // Without this test an empty folder would give "/corvane.rb", a relative address with no host.
  if (folder.isEmpty()) {
    return {};
  }
  return QUrl(folder + QLatin1Char('/') + QString::fromLatin1(file), QUrl::StrictMode);
}

QSet<QString> versions(std::initializer_list<const char*> texts) {
  QSet<QString> result;
  for (const char* text : texts) {
    result.insert(QString::fromLatin1(text));
  }
  return result;
}

}  // namespace

const QSet<QString>& Constants::detectedPhpVersions() {
  static const QSet<QString> value =
      versions({"5.6", "7.0", "7.1", "7.2", "7.3", "7.4", "8.0", "8.1", "8.2", "8.3"});
  return value;
}

// Only the majors 2, 3 and 4 have an entry, so a lookup must expect a miss. 5.6 appears under 2
// alone, and 8.3 only from 3 on.
const QHash<int, QSet<QString>>& Constants::validPhpVersionsByValetMajor() {
  static const QHash<int, QSet<QString>> value = {
      {2, versions({"5.6", "7.0", "7.1", "7.2", "7.3", "7.4", "8.0", "8.1", "8.2"})},
      {3, versions({"7.0", "7.1", "7.2", "7.3", "7.4", "8.0", "8.1", "8.2", "8.3"})},
      {4, versions({"7.1", "7.2", "7.3", "7.4", "8.0", "8.1", "8.2", "8.3"})},
  };
  return value;
}

const QUrl& Constants::sponsorUrl() {
  static const QUrl value = projectUrl("/sponsor");
  return value;
}

const QUrl& Constants::faqUrl() {
  static const QUrl value = projectUrl("/faq");
  return value;
}

const QUrl& Constants::donationUrl() {
  static const QUrl value = projectUrl("/sponsor/now");
  return value;
}

const QUrl& Constants::releasesUrl() {
  static const QUrl value = projectUrl("/releases");
  return value;
}

const QUrl& Constants::stableCaskUrl() {
  // Decided once for the whole run: a build without a cask folder gets an empty URL here, which
  // callers have to expect.
  static const QUrl value = caskUrl("corvane.rb");
  return value;
}

const QUrl& Constants::devCaskUrl() {
  static const QUrl value = caskUrl("corvane-dev.rb");
  return value;
}
