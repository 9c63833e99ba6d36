#include "app/inter_app.h"

#include "app/windows_protocol.h"
#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/settings/preferences.h"
#include "php/main_menu_protocol.h"
#include "php/php_env.h"

#include <algorithm>
#include <utility>

namespace {

const QString scheme = QStringLiteral("corvane://");

// A sent argument as it may appear inside an alert: printable, and short enough to read.
QString displayable(const QString& argument) {
  constexpr qsizetype longest = 32;
  QString shown;
  for (const QChar character : argument.left(longest)) {
    shown.append(character.isPrint() ? character : QChar(QChar::ReplacementCharacter));
  }
  if (argument.size() > longest) {
    shown.append(QChar(0x2026));
  }
  return shown;
}

void showVersionUnavailable(const QString& version) {
  BetterAlert()
      .withInformation(QStringLiteral("alert.php_switch_unavailable.title"),
                       AlertText(QStringLiteral("alert.php_switch_unavailable.subtitle"),
                                 {displayable(version)}))
      .withPrimary(QStringLiteral("alert.php_switch_unavailable.ok"))
      .show();
}

// A row that sends one message to the status menu in a job of its own.
InterApp::Action menuAction(const char* command, void (MainMenuProtocol::*message)()) {
  return {QString::fromLatin1(command), [message](const QString&) {
            Jobs::onMainThread([message] { (ActiveMainMenu::shared().get()->*message)(); });
          }};
}

}  // namespace

InterApp& InterApp::shared() {
  static InterApp instance;
  return instance;
}

InterApp::InterApp(AvailableVersions availableVersions)
    : available(std::move(availableVersions)),
      table{
          {QStringLiteral("list"),
           [](const QString&) { ActiveWindows::shared()->showDomainList(); }},
          menuAction("services/stop", &MainMenuProtocol::stopValetServices),
          menuAction("services/restart/all", &MainMenuProtocol::restartValetServices),
          menuAction("services/restart/nginx", &MainMenuProtocol::restartNginx),
          menuAction("services/restart/php", &MainMenuProtocol::restartPhpFpm),
          menuAction("services/restart/dnsmasq", &MainMenuProtocol::restartDnsMasq),
          menuAction("locate/config", &MainMenuProtocol::openActiveConfigFolder),
          menuAction("locate/composer", &MainMenuProtocol::openGlobalComposerFolder),
          menuAction("locate/valet", &MainMenuProtocol::openValetConfigFolder),
          menuAction("phpinfo", &MainMenuProtocol::openPhpInfo),
          {QStringLiteral("switch/php/"), [this](const QString& version) { switchPhp(version); }},
      } {
  if (!available) {
    available = [] { return PhpEnv::shared().availablePhpVersions(); };
  }
}

void InterApp::handle(const QList<QUrl>& urls) {
  QStringList texts;
  texts.reserve(urls.size());
  for (const QUrl& url : urls) {
    texts.append(url.toString(QUrl::FullyEncoded));
  }
  handle(texts);
}

void InterApp::handle(const QStringList& urls) {
  if (!ready) {
    waiting.push_back(urls);
    return;
  }
  // Behind an open alert, and behind those that waited for it until they have run.
  if (alertBatch || !waiting.empty()) {
    // The same request again while the first is still answered (a script in a loop) asks for
    // nothing new.
    if (urls != alertBatch && std::find(waiting.begin(), waiting.end(), urls) == waiting.end()) {
      waiting.push_back(urls);
    }
    return;
  }
  act(urls);
}

void InterApp::markReady() {
  if (ready) {
    return;
  }
  ready = true;
  runWaiting();
}

void InterApp::runWaiting() {
  while (ready && !alertBatch && !waiting.empty()) {
    const QStringList urls = waiting.front();
    waiting.erase(waiting.begin());
    act(urls);
  }
}

QString InterApp::commandText(const QString& url) {
  QString text = url;
  return text.remove(scheme);
}

QString InterApp::argument(const QString& commandText) {
  const QStringList pieces = commandText.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QString() : pieces.last();
}

void InterApp::act(const QStringList& urls) {
  if (!Preferences::shared().isEnabled(PreferenceName::allowProtocolForIntegrations)) {
    Log::info(QStringLiteral("Acting on commands via corvane:// has been disabled."));
    return;
  }
  if (urls.isEmpty()) {
    return;
  }
  const QString command = commandText(urls.first());
  const QString argumentText = argument(command);
  acting = &urls;
  for (const Action& row : table) {
    if (command.startsWith(row.command)) {
      row.action(argumentText);
    }
  }
  acting = nullptr;
}

void InterApp::switchPhp(const QString& version) {
  // Only to a version that is installed, checked before anything runs.
  if (available().contains(version)) {
    Jobs::onMainThread([version] { ActiveMainMenu::shared()->switchIfAvailable(version); });
    return;
  }
  // The alert runs an event loop of its own, where the next command would open the next alert
  // inside this one: one loop deeper per command, until the stack runs out. From now until the
  // alert is answered, later commands wait for it instead.
  alertBatch = acting != nullptr ? *acting : QStringList();
  Jobs::onMainThread([alive = std::weak_ptr<InterApp*>(self), version] {
    showVersionUnavailable(version);
    if (const auto handler = alive.lock()) {
      (*handler)->alertBatch.reset();
      // Later, from the main loop: a quit asked for while the alert was open comes first.
      Jobs::onMainThread([alive] {
        if (const auto handler = alive.lock()) {
          (*handler)->runWaiting();
        }
      });
    }
  });
}
