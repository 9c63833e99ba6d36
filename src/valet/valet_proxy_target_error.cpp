#include "valet/valet_proxy_target_error.h"

#include "base/process/shell_quote.h"
#include "base/text/localization.h"
#include "base/text/utf8_round_trip.h"

namespace {

QString key(ValetProxyTargetError::Reason reason) {
  switch (reason) {
    case ValetProxyTargetError::leadingDash:
      return QStringLiteral("valet.proxy_target_refused.leading_dash");
    case ValetProxyTargetError::nul:
      return QStringLiteral("valet.proxy_target_refused.nul");
    case ValetProxyTargetError::nginxSyntax:
      return QStringLiteral("valet.proxy_target_refused.nginx_syntax");
    case ValetProxyTargetError::notUtf8:
      return QStringLiteral("valet.proxy_target_refused.not_utf8");
    case ValetProxyTargetError::tooLong:
      break;
  }
  return QStringLiteral("valet.proxy_target_refused.too_long");
}

// The target's length as it enters a command line: each quote in it takes four bytes there.
qsizetype quotedLength(const QString& target) {
  return shellQuote(target).toUtf8().size();
}

QString describe(const QString& target, ValetProxyTargetError::Reason reason) {
  if (reason == ValetProxyTargetError::tooLong) {
    return localized(key(reason), {QString::number(quotedLength(target))});
  }
  return localized(key(reason), {afterUtf8(target)});
}

}  // namespace

ValetProxyTargetError::ValetProxyTargetError(const QString& target, Reason reason)
    : std::runtime_error(describe(target, reason).toStdString()), target(target), reason(reason) {
}

bool ValetProxyTargetError::nginxReads(const QString& target) {
  return !target.contains(QLatin1Char('$')) && !target.contains(QLatin1Char('#')) &&
         !target.contains(QLatin1Char('\\'));
}

std::optional<ValetProxyTargetError::Reason> ValetProxyTargetError::problemOf(
    const QString& target) {
  if (target.contains(QChar(0))) {
    return nul;
  }
  if (target.startsWith(QLatin1Char('-'))) {
    return leadingDash;
  }
  if (!survivesUtf8(target)) {
    return notUtf8;
  }
  if (quotedLength(target) > longestArgument - roomForTheCommand) {
    return tooLong;
  }
  if (!nginxReads(target)) {
    return nginxSyntax;
  }
  return std::nullopt;
}

void ValetProxyTargetError::refuseUnsafe(const QString& target) {
  if (const auto reason = problemOf(target)) {
    throw ValetProxyTargetError(target, *reason);
  }
}

QString ValetProxyTargetError::message() const {
  return describe(target, reason);
}
