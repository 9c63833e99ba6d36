/*
 * Translates between major.minor versions and Homebrew's PHP formula names, checking the alias
 * text before it is used as a version.
 */
#include "php/php_alias_version.h"

#include "base/log.h"

namespace {

bool isAsciiNumber(QStringView text) {
  if (text.isEmpty()) {
    return false;
  }
  for (const QChar c : text) {
    // Compares with the ASCII range because QChar::isDigit would also accept digits of other
    // scripts.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool isPlainMajorMinorVersion(const QString& text) {
  // Splits at the first dot only: "8.3.1" leaves "3.1" on the right, whose dot fails the digit
  // test, and "8." fails on its empty right part.
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  if (dot < 0) {
    return false;
  }
  return isAsciiNumber(QStringView(text).left(dot)) &&
         isAsciiNumber(QStringView(text).mid(dot + 1));
}

std::optional<QString> aliasVersionOf(const HomebrewPackage& package) {
  if (package.aliases.isEmpty()) {
    return std::nullopt;
  }
  // Only the first alias counts, even when a later one would pass the check.
  QString version = package.aliases.first();
  version.remove(QStringLiteral("php@"));
  if (!isPlainMajorMinorVersion(version)) {
    Log::warning(QStringLiteral("The alias '%1' of the `%2` formula is not a major.minor version; "
                                "it is ignored.")
                     .arg(package.aliases.first(), package.name));
    return std::nullopt;
  }
  return version;
}

QString phpFormulaName(const QString& majorMinor, const std::optional<QString>& aliasVersion) {
  if (aliasVersion && *aliasVersion == majorMinor) {
    return QStringLiteral("php");
  }
  return QStringLiteral("php@") + majorMinor;
}
