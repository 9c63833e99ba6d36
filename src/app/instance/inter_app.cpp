#include "app/instance/inter_app.h"

#include "app/switch/php_switch_protocol.h"
#include "app/ui_interfaces/windows_protocol.h"
#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/settings/preferences.h"
#include "php/php_env.h"
#include "php/ui_interfaces/main_menu_protocol.h"

#include <utility>

namespace {

const QString scheme = QStringLiteral("corvane://");
// The one command whose action reads the argument.
const QString switchCommand = QStringLiteral("switch/php/");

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
          {switchCommand, [this](const QString& version) { switchPhp(version); }},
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
  // Behind the start-up, behind an open alert, and behind those that waited for it until they
  // have run.
  if (!ready || alertRequest || !waiting.empty()) {
    if (const auto request = requestOf(urls)) {
      wait(*request);
    }
    return;
  }
  act(requestOf(urls));
}

void InterApp::markReady() {
  if (ready) {
    return;
  }
  ready = true;
  runWaiting();
}

std::optional<InterApp::Request> InterApp::requestOf(const QStringList& urls) const {
  if (urls.isEmpty()) {
    return std::nullopt;
  }
  const QString command = commandText(urls.first());
  const Action* longest = nullptr;
  for (const Action& row : table) {
    if (command.startsWith(row.command) &&
        (!longest || row.command.size() > longest->command.size())) {
      longest = &row;
    }
  }
  if (!longest) {
    return std::nullopt;
  }
  Request request{longest->command, {}};
  if (longest->command == switchCommand) {
    request.argument = argument(command);
  }
  return request;
}

bool InterApp::isUnavailableSwitch(const Request& request) const {
  return request.command == switchCommand && !available().contains(request.argument);
}

void InterApp::wait(const Request& request) {
  // Until the start-up is ready every request waits; after it, the same request again while the
  // first is still answered (a script in a loop) asks for nothing new.
  if (ready && (request == alertRequest || waitingCount.contains(request))) {
    return;
  }
  // Each would open an alert of its own, one after the other: the one that waits says it.
  const bool unavailableSwitch = ready && isUnavailableSwitch(request);
  if (unavailableSwitch && unavailableSwitchWaits) {
    if (!std::exchange(droppedUnavailable, true)) {
      Log::info(
          QStringLiteral("A corvane:// switch to a PHP version that is not installed "
                         "already waits to say so; further ones are dropped until it has "
                         "run."));
    }
    return;
  }
  if (qsizetype(waiting.size()) >= longestQueue) {
    if (!std::exchange(droppedForLength, true)) {
      Log::warning(QStringLiteral("%1 corvane:// commands wait already; further ones are dropped "
                                  "until the waiting ones have run.")
                       .arg(longestQueue));
    }
    return;
  }
  waiting.push_back({request, unavailableSwitch});
  ++waitingCount[request];
  unavailableSwitchWaits = unavailableSwitchWaits || unavailableSwitch;
}

void InterApp::runWaiting() {
  while (ready && !alertRequest && !waiting.empty()) {
    const Waiting next = std::move(waiting.front());
    waiting.pop_front();
    if (--waitingCount[next.request] == 0) {
      waitingCount.remove(next.request);
    }
    if (next.unavailableSwitch) {
      unavailableSwitchWaits = false;
      droppedUnavailable = false;
    }
    if (waiting.empty()) {
      droppedForLength = false;
    }
    act(next.request);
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

void InterApp::act(const std::optional<Request>& request) {
  if (!Preferences::shared().isEnabled(PreferenceName::allowProtocolForIntegrations)) {
    Log::info(QStringLiteral("Acting on commands via corvane:// has been disabled."));
    return;
  }
  if (!request) {
    return;
  }
  acting = &*request;
  for (const Action& row : table) {
    if (request->command.startsWith(row.command)) {
      row.action(request->argument);
    }
  }
  acting = nullptr;
}

void InterApp::switchPhp(const QString& version) {
  // Only to a version that is installed, checked before anything runs.
  if (available().contains(version)) {
    Jobs::onMainThread([version] { ActivePhpSwitch::shared()->switchIfAvailable(version); });
    return;
  }
  // The alert runs an event loop of its own, where the next command would open the next alert
  // inside this one: one loop deeper per command, until the stack runs out. From now until the
  // alert is answered, later commands wait for it instead.
  alertRequest = acting != nullptr ? *acting : Request{};
  Jobs::onMainThread([alive = std::weak_ptr<InterApp*>(self), version] {
    showVersionUnavailable(version);
    if (const auto handler = alive.lock()) {
      (*handler)->alertRequest.reset();
      // Later, from the main loop: a quit asked for while the alert was open comes first.
      Jobs::onMainThread([alive] {
        if (const auto handler = alive.lock()) {
          (*handler)->runWaiting();
        }
      });
    }
  });
}
