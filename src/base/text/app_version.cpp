/*
 * Finds the first release number in a text and splits it into version, suffix and build with a
 * single regular expression.
 */
#include "base/text/app_version.h"

#include "base/text/platform_regex.h"

#include <QRegularExpressionMatch>

namespace {

std::optional<QString> capturedIfTaking(const QRegularExpressionMatch& match, QStringView group) {
  // A group that took no part in the match starts at -1. This keeps an absent part as nothing
  // instead of an empty text.
  if (match.capturedStart(group) < 0) {
    return std::nullopt;
  }
  return match.captured(group);
}

}  // namespace

std::optional<AppVersion> AppVersion::from(const QString& text) {
  // A build written before the suffix ends the match there: 5.8.0_1105-dev has no suffix.
  static const QRegularExpression expression = platformRegex(QStringLiteral(
      R"((?<version>(\d+)[.](\d+)([.](\d+))?)(-(?<suffix>[a-z]+)){0,1}((,|_)(?<build>\d+)){0,1})"));
  // The match may start anywhere in the text: "corvane 5.8.0-dev_1105" gives version 5.8.0, suffix
  // dev and build 1105.
  const QRegularExpressionMatch match = expression.match(text);
  if (!match.hasMatch()) {
    return std::nullopt;
  }
  AppVersion result;
  result.version = match.captured(u"version");
  result.build = capturedIfTaking(match, u"build");
  result.suffix = capturedIfTaking(match, u"suffix");
  return result;
}

QString AppVersion::displayVersion() const {
  if (version.size() >= 4 && version.endsWith(QStringLiteral(".0"))) {
    return version.chopped(2);
  }
  return version;
}
