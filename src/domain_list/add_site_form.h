#pragma once

#include "valet/domain_scanner.h"

#include <QString>

#include <optional>

// The rules of the add-site sheet: the name the user types, whether it may be linked and the texts
// that follow it. The sheet's widgets only show what this answers.
class AddSiteForm {
public:
  // Blanks become dashes as the user types: a site name has no spaces.
  static QString normalise(const QString& name);
  // The string-table key of the message that refuses the name, or nothing when it may be used.
  // `sites` are the published sites; a proxy's domain does not count. A name is refused that
  // Valet would misread or that gives no address under `tld`: the list could never open it.
  static std::optional<QString> validationError(const QString& name, const ValetSites& sites,
                                                const QString& tld);

  // The string-table key of the message that refuses the chosen folder, or nothing when it may be
  // linked. A folder's name reaches the sheet decoded: one whose bytes are not UTF-8 holds the
  // replacement character, and that text names another folder (or none), so it is refused.
  static std::optional<QString> folderError(const QString& folder);

  static QString secureTitle(const QString& name, const QString& tld);
  static QString preview(const QString& name, bool secure, const QString& tld);
};
