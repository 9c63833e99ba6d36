/*
 * Searches a text for the leftmost run that looks like a version, with a pattern compiled on the
 * first call and reused by later ones.
 */
#include "base/text/version_extractor.h"

#include "base/text/platform_regex.h"

#include <QRegularExpressionMatch>

QString VersionExtractor::pattern() {
  return QStringLiteral(R"((?<version>(\d+)(.)(\d+)((.)(\d+))?))");
}

std::optional<QString> VersionExtractor::from(const QString& text) {
  static const QRegularExpression expression = platformRegex(pattern());
  const QRegularExpressionMatch match = expression.match(text);
  if (!match.hasMatch()) {
    return std::nullopt;
  }
  return match.captured(u"version");
}
