#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>

// Fixed tables and addresses, made once on first use and never changed; safe on any thread.
class Constants {
public:
  // The "php@" versions that count as PHP installations (major.minor).
  static const QSet<QString>& detectedPhpVersions();

  // The PHP versions each major version of Valet supports; only majors 2, 3 and 4 have an entry.
  static const QHash<int, QSet<QString>>& validPhpVersionsByValetMajor();

  static const QUrl& sponsorUrl();
  static const QUrl& faqUrl();
  static const QUrl& donationUrl();
  // Release pages are this address followed by "/tag/v" and the release.
  static const QUrl& releasesUrl();
  // The cask files whose version line announces the latest release, in the folder the build
  // setting CORVANE_UPDATE_URL names; both are empty in a build without one.
  static const QUrl& stableCaskUrl();
  static const QUrl& devCaskUrl();
};
