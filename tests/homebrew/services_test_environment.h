#pragma once

#include "base/alerts/active_alert_presenter.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "homebrew/service_formula_sources.h"
#include "homebrew/valet_services_manager.h"

#include "services_fixtures.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_shell.h"

#include <gtest/gtest.h>

#include <memory>

// The two queries of a status load, on the Apple-silicon prefix.
inline const QString sudoQuery =
    QStringLiteral("sudo /opt/homebrew/bin/brew services info --all --json");
inline const QString plainQuery =
    QStringLiteral("/opt/homebrew/bin/brew services info --all --json");

inline ServiceFormulaSources sourcesWith(const QString& php, bool nginxFull,
                                         const QStringList& custom) {
  return {[php] { return HomebrewFormula(php, true); }, [nginxFull] { return nginxFull; },
          [custom] { return custom; }};
}

// A recording shell that answers the two queries, a recording alert presenter, and the
// Apple-silicon prefix, for one test.
class ServicesTest : public testing::Test {
protected:
  void answer(const QString& query, const QByteArray& out) {
    shell->setAnswer(query, ShellOutput{QString::fromUtf8(out), QString()});
  }
  void answerFromFixtures(const char* sudo, const char* plain) {
    answer(sudoQuery, servicesFixture(sudo));
    answer(plainQuery, servicesFixture(plain));
  }

  // A model whose first load has published.
  std::unique_ptr<ValetServicesManager> loadedManager(const ServiceFormulaSources& sources) {
    auto manager = std::make_unique<ValetServicesManager>(sources);
    EXPECT_TRUE(pumpEventsUntil([&] { return manager->firstRunComplete(); }));
    return manager;
  }

  // Lets every main-thread job posted so far run.
  static void drainMainThread() {
    bool reached = false;
    Jobs::onMainThread([&reached] { reached = true; });
    EXPECT_TRUE(pumpEventsUntil([&reached] { return reached; }));
  }

  // What `work` printed at verbosity warning.
  template <class Work>
  static QString printed(Work work) {
    const Log::Verbosity before = Log::shared().verbosity();
    Log::shared().setVerbosity(Log::Verbosity::warning);
    testing::internal::CaptureStdout();
    work();
    const QString text = QString::fromStdString(testing::internal::GetCapturedStdout());
    Log::shared().setVerbosity(before);
    return text;
  }

  std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
  std::shared_ptr<RecordingAlertPresenter> presenter = std::make_shared<RecordingAlertPresenter>();

private:
  Paths::PrefixOverride prefix{Paths::HomebrewDir::opt};
  ActiveShell::Override shellGuard{shell};
  ActiveAlertPresenter::Override presenterGuard{presenter};
};
