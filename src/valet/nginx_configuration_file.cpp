#include "valet/nginx_configuration_file.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString lastPiece(const QString& text, QChar separator) {
  const QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QString() : pieces.last();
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
    static const QRegularExpression pattern(QStringLiteral(R"(proxy_pass (?<proxy>.*:\d*)(\/*);)"));
    const QRegularExpressionMatch match = pattern.match(text);
    proxyTarget =
        match.hasMatch() ? std::optional(match.captured(QStringLiteral("proxy"))) : std::nullopt;
  }
  return *proxyTarget;
}

const std::optional<QString>& NginxConfigurationFile::isolatedVersion() const {
  if (!isolated) {
    static const QRegularExpression pattern(
        QStringLiteral(R"((ISOLATED_PHP_VERSION=(php)?(@)?)((?<major>\d)(.)?(?<minor>\d)))"));
    const QRegularExpressionMatch match = pattern.match(text);
    isolated = match.hasMatch()
                   ? std::optional(match.captured(QStringLiteral("major")) + QLatin1Char('.') +
                                   match.captured(QStringLiteral("minor")))
                   : std::nullopt;
  }
  return *isolated;
}
