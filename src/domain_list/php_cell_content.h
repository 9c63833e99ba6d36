#pragma once

#include "base/text/version_number.h"
#include "valet/valet_site.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the PHP column shows for a site, and what its popover explains and offers, worked out
// without a widget. `linkedVersion` is the globally linked PHP's major.minor text.
struct PhpCellContent {
  QString buttonTitle;  // " PHP 8.2": the version serving the site
  QString statusImage;  // "Isolated" or "Checkmark"
  bool statusImageShown = false;
  QString statusTint;     // "IconColorGreen" or "IconColorRed"
  QString statusTooltip;  // the image's tip; empty while the image is hidden

  static PhpCellContent forSite(const ValetSite& site, const QString& linkedVersion);

  // The installed versions (newest first) that satisfy each "|" alternative of the site's
  // constraint, alternative after alternative, without the linked one; none for an isolated site.
  static QList<VersionNumber> suggestedVersions(const ValetSite& site,
                                                const QStringList& availableVersions,
                                                const QString& linkedVersion);
};

// The popover's texts and what it offers.
struct PhpPopoverContent {
  enum class Notice { suggestions, unableToDetermine, ideal, incorrect };

  QString requirement;
  QString detail;
  Notice notice = Notice::unableToDetermine;
  QString noticeText;
  // One switch button per version, in order: the text and the major.minor to switch to.
  QList<std::pair<QString, QString>> switchButtons;

  static PhpPopoverContent forSite(const ValetSite& site, const QList<VersionNumber>& suggestions,
                                   const QString& linkedVersion, const QString& tld);
};
