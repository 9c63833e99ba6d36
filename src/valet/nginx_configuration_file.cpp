#include "valet/nginx_configuration_file.h"

#include "base/text/platform_regex.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString lastPiece(const QString& text, QChar separator) {
  const QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QString() : pieces.last();
}

// A web target names its host after "://"; slashes that are all of its path say nothing more, so
// "http://127.0.0.1:8080/" is "http://127.0.0.1:8080", while a real path stays as it is.
QString withoutBarePathSlashes(const QString& target) {
  const qsizetype authority = target.indexOf(QStringLiteral("://")) + 3;
  const qsizetype path = target.indexOf(QLatin1Char('/'), authority);
  if (path < 0) {
    return target;
  }
  for (qsizetype index = path; index < target.size(); ++index) {
    if (target[index] != QLatin1Char('/')) {
      return target;
    }
  }
  return target.left(path);
}

}  // namespace

NginxConfigurationFile::NginxConfigurationFile(const QString& path, const QString& contents)
    : text(contents) {
  const QString name = lastPiece(path, QLatin1Char('/'));
  topLevelDomain = lastPiece(name, QLatin1Char('.'));
  const QString suffix = QLatin1Char('.') + topLevelDomain;
  // Only the one suffix goes: "test.test" is the host "test", "a.test.b.test" is "a.test.b".
  host = name.endsWith(suffix) ? name.chopped(suffix.size()) : name;
}

const std::optional<QString>& NginxConfigurationFile::proxy() const {
  if (!proxyTarget) {
    // Valet writes any http or https target, with or without a port or a path; any other target
    // that ends in a port, as read before, still counts. "." stops at every line terminator.
    static const QRegularExpression pattern = platformRegex(
        QStringLiteral(R"(proxy_pass\h+(?:(?<web>https?://[^;\s]+)|(?<proxy>.*:\d*)(\/*));)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
      proxyTarget = std::optional<QString>();
    } else if (match.hasCaptured(QStringLiteral("web"))) {
      proxyTarget = std::optional(withoutBarePathSlashes(match.captured(QStringLiteral("web"))));
    } else {
      proxyTarget = std::optional(match.captured(QStringLiteral("proxy")));
    }
  }
  return *proxyTarget;
}

const std::optional<QString>& NginxConfigurationFile::isolatedVersion() const {
  if (!isolated) {
    static const QRegularExpression pattern = platformRegex(
        QStringLiteral(R"((ISOLATED_PHP_VERSION=(php)?(@)?)((?<major>\d)(.)?(?<minor>\d)))"));
    const QRegularExpressionMatch match = pattern.match(text);
    isolated = match.hasMatch()
                   ? std::optional(match.captured(QStringLiteral("major")) + QLatin1Char('.') +
                                   match.captured(QStringLiteral("minor")))
                   : std::nullopt;
  }
  return *isolated;
}
