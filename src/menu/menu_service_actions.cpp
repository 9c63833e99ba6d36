/*
 * Answers each menu chore with a warning in the log and does nothing else, so a handler can call
 * it without checking whether the chore is wired.
 */
#include "menu/menu_service_actions.h"

#include "base/log.h"

namespace {

// For revealPhpIni("8.2") the line reads "The menu's php.ini reveal (8.2) is not available."
void unwired(const QString& chore) {
  Log::warning(QStringLiteral("The menu's ") + chore + QStringLiteral(" is not available."));
}

}  // namespace

void UnwiredMenuServiceActions::restartPhpFpm() {
  unwired(QStringLiteral("PHP-FPM restart"));
}

void UnwiredMenuServiceActions::restartNginx() {
  unwired(QStringLiteral("nginx restart"));
}

void UnwiredMenuServiceActions::restartDnsmasq() {
  unwired(QStringLiteral("dnsmasq restart"));
}

void UnwiredMenuServiceActions::stopValetServices() {
  unwired(QStringLiteral("services stop"));
}

std::optional<QUrl> UnwiredMenuServiceActions::createPhpInfoPage() {
  unwired(QStringLiteral("phpinfo page"));
  // With no URL, the phpinfo handler skips openUrl(), so one warning is logged instead of two.
  return std::nullopt;
}

void UnwiredMenuServiceActions::revealPhpIni(const QString& version) {
  unwired(QStringLiteral("php.ini reveal (") + version + QLatin1Char(')'));
}

void UnwiredMenuServiceActions::revealPhpConfigFolder() {
  unwired(QStringLiteral("PHP configuration folder reveal"));
}

void UnwiredMenuServiceActions::revealFile(const QString& path) {
  unwired(QStringLiteral("reveal of ") + path);
}

void UnwiredMenuServiceActions::openUrl(const QUrl& url) {
  unwired(QStringLiteral("opening of ") + url.toString());
}
