/*
 * Works out what the PHP cell and its popover say about a site, as plain values without any
 * widget. An isolated version takes precedence over the linked one throughout: it is the version
 * shown and it rules out suggestions. The cell and the popover are computed separately, with the
 * caller passing the suggested versions from one step to the next.
 */
#include "domain_list/php_cell_content.h"

#include "base/text/localization.h"
#include "base/text/php_version_number_collection.h"
#include "php/php_installation.h"

namespace {

// Nothing here means that the site follows the globally linked version.
std::optional<QString> isolatedVersion(const ValetSite& site) {
  if (!site.isolatedPhpVersion) {
    return std::nullopt;
  }
  return site.isolatedPhpVersion->versionNumber.shortText();
}

}  // namespace

PhpCellContent PhpCellContent::forSite(const ValetSite& site, const QString& linkedVersion) {
  PhpCellContent content;
  const std::optional<QString> isolated = isolatedVersion(site);
  // A site isolated to 8.1 while 8.3 is linked reads " PHP 8.1"; without isolation it reads " PHP
  // 8.3".
  const QString serving = isolated.value_or(linkedVersion);
  content.buttonTitle = QStringLiteral(" PHP ") + serving;
  content.statusTint = site.isCompatibleWithPreferredPhpVersion ? QStringLiteral("IconColorGreen")
                                                                : QStringLiteral("IconColorRed");
  // Isolation is always shown, whatever the site prefers; only the tint still tells whether the
  // version is compatible.
  if (isolated) {
    content.statusImage = QStringLiteral("Isolated");
    content.statusImageShown = true;
    content.statusTooltip = localized(QStringLiteral("domain_list.tooltips.isolated"), {serving});
    return content;
  }
  content.statusImage = QStringLiteral("Checkmark");
  content.statusImageShown =
      site.preferredPhpVersion != QLatin1String("???") && site.isCompatibleWithPreferredPhpVersion;
  // The tip belongs to the image: a hidden check mark claims nothing.
  if (content.statusImageShown) {
    content.statusTooltip =
        localized(QStringLiteral("domain_list.tooltips.checkmark"), {site.preferredPhpVersion});
  }
  return content;
}

// An isolated site gets no suggestions, as the buttons they lead to switch the global version,
// which it does not follow.
QList<VersionNumber> PhpCellContent::suggestedVersions(const ValetSite& site,
                                                       const QStringList& availableVersions,
                                                       const QString& linkedVersion) {
  QList<VersionNumber> suggestions;
  if (site.isolatedPhpVersion) {
    return suggestions;
  }
  const auto installed = PhpVersionNumberCollection::make(availableVersions);
  // Alternatives are matched one by one: "^7.4 || ^8.0" gives "^7.4" and "^8.0", as the empty
  // piece between the bars is dropped and the blanks are trimmed. The suggestions keep the order
  // of the pieces.
  for (const QString& piece :
       site.preferredPhpVersion.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
    suggestions.append(installed.matching(piece.trimmed(), false));
  }
  // The linked version is taken out, since switching to it would change nothing.
  suggestions.removeIf([&linkedVersion](const VersionNumber& version) {
    return version.shortText() == linkedVersion;
  });
  return suggestions;
}

PhpPopoverContent PhpPopoverContent::forSite(const ValetSite& site,
                                             const QList<VersionNumber>& suggestions,
                                             const QString& linkedVersion, const QString& tld) {
  PhpPopoverContent content;
  const bool unknown = site.preferredPhpVersionSource == PhpVersionSource::unknown;
  // With a known source, a site "shop" under "test" is named "shop.test" together with the version
  // it asks for.
  content.requirement =
      unknown ? localized(QStringLiteral("alert.composer_php_requirement.unable_to_determine"))
              : localized(QStringLiteral("alert.composer_php_requirement.title"),
                          {site.name + QLatin1Char('.') + tld, site.preferredPhpVersion});
  // The isolation text comes first, with a blank line after it, and the source of the requirement
  // is appended below.
  if (const auto isolated = isolatedVersion(site)) {
    content.detail =
        localized(QStringLiteral("alert.composer_php_isolated.desc"), {*isolated, linkedVersion}) +
        QStringLiteral("\n\n");
  }
  content.detail += localized(QStringLiteral("alert.composer_php_requirement.type.") +
                              phpVersionSourceRawValue(site.preferredPhpVersionSource));
  // The first case that fits decides the notice. Suggestions come before the verdicts, so a site
  // that is already compatible still gets its switch buttons when other installed versions match.
  // An unknown source is told before compatibility, as there is no requirement to judge by.
  if (!suggestions.isEmpty()) {
    content.notice = Notice::suggestions;
    content.noticeText = localized(QStringLiteral("alert.php_suggestions"));
    for (const VersionNumber& version : suggestions) {
      content.switchButtons.append(
          {localized(QStringLiteral("site_link.switch_to_php"), {version.shortText()}),
           version.shortText()});
    }
  } else if (unknown) {
    content.notice = Notice::unableToDetermine;
    content.noticeText = localized(QStringLiteral("alert.unable_to_determine_is_fine"));
  } else if (site.isCompatibleWithPreferredPhpVersion) {
    content.notice = Notice::ideal;
    content.noticeText = localized(QStringLiteral("alert.php_version_ideal"));
  } else {
    content.notice = Notice::incorrect;
    content.noticeText = localized(QStringLiteral("alert.php_version_incorrect"));
  }
  return content;
}
