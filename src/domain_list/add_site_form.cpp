/*
 * Answers what the add-site sheet asks from plain strings and the list of sites, without touching
 * a widget. Refusals come back as string-table keys for the caller to localize, while the title
 * and the preview come back as finished text. validationError tests for an empty name, then a
 * duplicate, then a name Valet cannot take, and the first hit decides the message.
 */
#include "domain_list/add_site_form.h"

#include "base/text/localization.h"
#include "valet/valet_name_error.h"
#include "valet/valet_proxy.h"
#include "valet/valet_site.h"

#include <algorithm>

QString AddSiteForm::normalise(const QString& name) {
  QString normalised = name;
  return normalised.replace(QLatin1Char(' '), QLatin1Char('-'));
}

namespace {

// What Valet would read as an option or a path, or what no command line can hold: such a name gets
// the sheet's message and never reaches Valet.
bool valetRefuses(const QString& name) {
  // Tested apart from refuseUnsafe, so a name such as "a..b" is refused whatever that call
  // accepts.
  if (name.contains(QLatin1String(".."))) {
    return true;
  }
  try {
    ValetNameError::refuseUnsafe(name);
    return false;
  } catch (const ValetNameError&) {
    return true;
  }
}

}  // namespace

std::optional<QString> AddSiteForm::validationError(const QString& name, const ValetSites& sites,
                                                    const QString& tld) {
  if (name.isEmpty()) {
    return QStringLiteral("domain_list.add.errors.empty");
  }
  // The comparison is exact, upper and lower case included, and uses the name without its
  // top-level domain.
  if (std::any_of(sites.begin(), sites.end(),
                  [&name](const auto& site) { return site->name == name; })) {
    return QStringLiteral("domain_list.add.errors.already_exists");
  }
  if (valetRefuses(name) || !hasValetAddress(name, tld)) {
    return QStringLiteral("domain_list.add.errors.name_invalid");
  }
  return std::nullopt;
}

std::optional<QString> AddSiteForm::folderError(const QString& folder) {
  if (folder.contains(QChar(QChar::ReplacementCharacter))) {
    return QStringLiteral("domain_list.add.errors.folder_not_utf8");
  }
  return std::nullopt;
}

QString AddSiteForm::secureTitle(const QString& name, const QString& tld) {
  return localized(QStringLiteral("domain_list.add.secure_after_creation"), {name, tld});
}

QString AddSiteForm::preview(const QString& name, bool secure, const QString& tld) {
  if (name.isEmpty()) {
    return localized(QStringLiteral("domain_list.add.empty_fields"));
  }
  // With `secure` set, "blog" under "test" fills the text with https, blog and test.
  const QString scheme = secure ? QStringLiteral("https") : QStringLiteral("http");
  return localized(QStringLiteral("domain_list.add.folder_available"), {scheme, name, tld});
}
