#include "app/app.h"

#include "app/activation_policy.h"
#include "base/machine_architecture.h"
#include "base/text/build_info.h"

App& App::shared() {
  static App* const instance = new App;  // lives until the process ends
  return *instance;
}

void App::registerWindow(const QString& name) {
  if (!windows.contains(name)) {
    windows.append(name);
  }
  updateActivationPolicy();
}

void App::removeWindow(const QString& name) {
  windows.removeAll(name);
  updateActivationPolicy();
}

void App::updateActivationPolicy() const {
  ActiveActivationPolicy::shared()->setRegular(!windows.isEmpty());
}

QString App::shortVersion() { return QString::fromLatin1(BuildInfo::shortVersion); }

QString App::bundleVersion() { return QString::fromLatin1(BuildInfo::bundleVersion); }

QString App::version() {
  return shortVersion() + QStringLiteral(" (") + bundleVersion() + QStringLiteral(")");
}

QString App::architecture() { return machineArchitecture(); }
