#include "launchers/application.h"

#include "base/jobs/jobs.h"
#include "launchers/active_application_launcher.h"

#include <utility>

Application::Application(QString name, AppType type) : nameValue(std::move(name)), typeValue(type) {
}

void Application::openDirectoryWithFile(const QString& path) const {
  Jobs::detach([launcher = ActiveApplicationLauncher::shared(), name = nameValue, path] {
    launcher->open(name, path);
  });
}

bool Application::isInstalled() const {
  return ActiveApplicationLauncher::shared()->isInstalled(nameValue, detectionTimeout);
}

const std::vector<Application>& Application::presetApplications() {
  static const std::vector<Application> presets = {
      {QStringLiteral("PhpStorm"), AppType::editor},
      {QStringLiteral("Visual Studio Code"), AppType::editor},
      {QStringLiteral("Sublime Text"), AppType::editor},
      {QStringLiteral("Sublime Merge"), AppType::gitGui},
      {QStringLiteral("iTerm"), AppType::terminal},
  };
  return presets;
}

std::vector<Application> Application::detectPresetApplications() {
  std::vector<Application> installed;
  for (const Application& application : presetApplications()) {
    if (application.isInstalled()) {
      installed.push_back(application);
    }
  }
  return installed;
}

std::vector<Application> Application::detectUserSuppliedApplications(const QStringList& names) {
  std::vector<Application> installed;
  for (const QString& name : names) {
    Application application(name, AppType::userSupplied);
    if (application.isInstalled()) {
      installed.push_back(std::move(application));
    }
  }
  return installed;
}

std::vector<Application> Application::detectApplications(const CustomPrefs& preferences) {
  std::vector<Application> detected = detectPresetApplications();
  if (preferences.scanApps) {
    for (Application& application : detectUserSuppliedApplications(*preferences.scanApps)) {
      detected.push_back(std::move(application));
    }
  }
  return detected;
}
