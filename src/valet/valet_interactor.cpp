#include "valet/valet_interactor.h"

#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/process/shell_quote.h"
#include "homebrew/valet_service_commands.h"
#include "php/php_installation.h"
#include "valet/nginx_configuration_file.h"
#include "valet/valet.h"
#include "valet/valet_interaction_error.h"
#include "valet/valet_name_error.h"
#include "valet/valet_proxy.h"
#include "valet/valet_proxy_target_error.h"
#include "valet/valet_site.h"

#include <QDir>

namespace {

// The prefix's Valet executable; the bare "valet" is the one the shell finds on its PATH.
QString valet() {
  return Paths::valet();
}

QString sudoValet() {
  return QStringLiteral("sudo ") + Paths::valet();
}

// "--" keeps a folder whose path begins with "-" from being read as an option of cd.
QString changeInto(const QString& folder) {
  return QStringLiteral("cd -- ") + shellQuote(folder);
}

// A folder that names no folder at all: cd with it stays wherever the application happens to be,
// and Valet would link or secure that folder.
void refuseNoFolder(const QString& folder, const QString& command) {
  if (folder.isEmpty() || QDir::cleanPath(folder) == QLatin1String(".")) {
    Log::warning(QStringLiteral("Not running `") + command +
                 QStringLiteral("`: the site has no folder of its own."));
    throw ValetInteractionError(command);
  }
}

// Whether Valet's Nginx file of the proxy is there and forwards somewhere.
bool proxyOnDisk(const ValetProxy& proxy) {
  const QString path =
      QStringLiteral("~/.config/valet/Nginx/") + proxy.domain + QLatin1Char('.') + proxy.tld;
  const auto files = ActiveFileSystem::shared();
  try {
    return files->fileExists(path) &&
           NginxConfigurationFile(path, files->readString(path)).proxy().has_value();
  } catch (const std::exception&) {
    return false;
  }
}

void run(const QString& command) {
  ActiveShell::shared()->runQuietly(command);
}

QString proxyCommand(const QString& domain, const QString& target, bool secure) {
  return valet() + QStringLiteral(" proxy ") + shellQuote(domain) + QLatin1Char(' ') +
         shellQuote(target) + (secure ? QStringLiteral(" --secure") : QString());
}

// The determinations that follow a change of isolation, in the order the scan makes them.
void redetermineIsolation(ValetSite& site) {
  site.determineIsolated();
  site.determineComposerPhpVersion();
  site.determineValetPhpFileInfo();
  site.evaluateCompatibility();
}

}  // namespace

std::shared_ptr<ValetInteractor> ValetInteractor::makeDefault() {
  return std::make_shared<ValetInteractor>();
}

void ValetInteractor::linkFolder(const QString& path, const QString& name) {
  ValetNameError::refuseUnsafe(name);
  const QString command = changeInto(path) + QStringLiteral(" && ") + valet() +
                          QStringLiteral(" link ") + shellQuote(name) +
                          QStringLiteral(" && valet links");
  refuseNoFolder(path, command);
  run(command);
}

void ValetInteractor::unlinkSite(const Site& site) {
  ValetNameError::refuseUnsafe(site->name);
  run(QStringLiteral("valet unlink ") + shellQuote(site->name));
}

void ValetInteractor::createProxy(const QString& domain, const QString& target, bool secure) {
  ValetNameError::refuseUnsafe(domain);
  run(proxyCommand(domain, target, secure));
  ValetServiceCommands::restartNginx();
}

void ValetInteractor::removeProxy(const Proxy& proxy) {
  ValetNameError::refuseUnsafe(proxy->domain);
  run(QStringLiteral("valet unproxy ") + shellQuote(proxy->domain));
}

ValetInteractor::Site ValetInteractor::toggleSecureSite(const Site& site) {
  const bool wasSecured = site->secured;
  // No name is given: Valet secures the site of the folder it runs in.
  const QString command = changeInto(site->absolutePath) + QStringLiteral(" && ") + sudoValet() +
                          (wasSecured ? QStringLiteral(" unsecure") : QStringLiteral(" secure")) +
                          QStringLiteral(" && exit");
  refuseNoFolder(site->absolutePath, command);
  run(command);
  const auto updated = site->clone();
  updated->determineSecured();
  publish(site, updated);
  if (updated->secured == wasSecured) {
    throw ValetInteractionError(command);
  }
  return updated;
}

ValetInteractor::Proxy ValetInteractor::toggleSecureProxy(const Proxy& proxy) {
  ValetNameError::refuseUnsafe(proxy->domain);
  // Checked before the proxy is removed: a target Valet cannot be given would not come back.
  ValetProxyTargetError::refuseUnsafe(proxy->target);
  const bool wasSecured = proxy->secured;
  const QString commands[] = {
      valet() + QStringLiteral(" unproxy ") + shellQuote(proxy->domain),
      proxyCommand(proxy->domain, proxy->target, !wasSecured),
  };
  for (const QString& command : commands) {
    run(command);
  }
  const QString both = commands[0] + QStringLiteral(" && ") + commands[1];
  if (!proxyOnDisk(*proxy)) {
    putBack(proxy);
    throw ValetInteractionError(both);
  }
  const auto updated = proxy->clone();
  updated->determineSecured();
  publish(proxy, updated);
  if (updated->secured == wasSecured) {
    throw ValetInteractionError(both);
  }
  ValetServiceCommands::restartNginx();
  return updated;
}

void ValetInteractor::putBack(const Proxy& proxy) {
  Log::warning(QStringLiteral("Valet did not add the proxy ") + proxy->domain +
               QStringLiteral(" again; putting it back as it was."));
  run(proxyCommand(proxy->domain, proxy->target, proxy->secured));
  if (!proxyOnDisk(*proxy)) {
    Log::error(QStringLiteral("The proxy ") + proxy->domain + QStringLiteral(" to ") +
               proxy->target + QStringLiteral(" could not be put back."));
  }
  const auto restored = proxy->clone();
  restored->determineSecured();
  publish(proxy, restored);
}

ValetInteractor::Site ValetInteractor::isolateSite(const Site& site, const QString& version) {
  ValetNameError::refuseUnsafe(site->name);
  const QString command = sudoValet() + QStringLiteral(" isolate ") +
                          shellQuote(QStringLiteral("php@") + version) +
                          QStringLiteral(" --site ") + shellQuote(site->name);
  run(command);
  const auto updated = site->clone();
  redetermineIsolation(*updated);
  publish(site, updated);
  // Another version than the one asked for (an earlier isolation that stayed, say) is as much a
  // failure as none.
  if (!updated->isolatedPhpVersion ||
      updated->isolatedPhpVersion->versionNumber.shortText() != version) {
    throw ValetInteractionError(command);
  }
  return updated;
}

ValetInteractor::Site ValetInteractor::unisolateSite(const Site& site) {
  ValetNameError::refuseUnsafe(site->name);
  const QString command =
      sudoValet() + QStringLiteral(" unisolate --site ") + shellQuote(site->name);
  run(command);
  const auto updated = site->clone();
  redetermineIsolation(*updated);
  publish(site, updated);
  if (updated->isolatedPhpVersion) {
    throw ValetInteractionError(command);
  }
  return updated;
}

void ValetInteractor::publish(const Site& previous, const Site& updated) {
  Jobs::onMainThreadAndWait([&] { Valet::shared().replaceSite(previous, updated); });
}

void ValetInteractor::publish(const Proxy& previous, const Proxy& updated) {
  Jobs::onMainThreadAndWait([&] { Valet::shared().replaceProxy(previous, updated); });
}
