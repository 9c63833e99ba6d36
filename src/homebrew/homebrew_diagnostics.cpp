#include "homebrew/homebrew_diagnostics.h"

#include "base/jobs/shared_snapshot.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/process/shell_quote.h"
#include "base/text/json_decoding.h"
#include "homebrew/homebrew_service.h"
#include "homebrew/run_brew.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace {

SharedSnapshot<const QStringList>& tapsSnapshot() {
  static SharedSnapshot<const QStringList> taps{std::make_shared<const QStringList>()};
  return taps;
}

}  // namespace

QStringList HomebrewDiagnostics::installedTaps() {
  return *tapsSnapshot().load();
}

void HomebrewDiagnostics::loadInstalledTaps() {
  const ShellOutput output = ActiveShell::shared()->capture(Paths::brew() + QStringLiteral(" tap"));
  tapsSnapshot().store(
      std::make_shared<const QStringList>(output.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)));
}

bool HomebrewDiagnostics::customCaskInstalled() {
  static const bool installed = installedTaps().contains(QStringLiteral("ardenholt/cask"));
  return installed;
}

bool HomebrewDiagnostics::cannotLoadService(const QString& service) {
  const QString command = brewCommandLine(
      QStringLiteral("services info ") + shellQuote(service) + QStringLiteral(" --json"), true);
  const ShellOutput output = ActiveShell::shared()->capture(command);
  try {
    HomebrewService::decodeList(output.out.toUtf8());
    return false;
  } catch (const JsonDecodeError& error) {
    Log::warning(QStringLiteral("Homebrew's services information of ") + service +
                 QStringLiteral(" could not be read with sudo: ") +
                 QString::fromUtf8(error.what()));
    return true;
  }
}

bool HomebrewDiagnostics::usesNginxFullFormula() {
  static const bool full = linkPointsIntoNginxFull(Paths::binPath() + QStringLiteral("/nginx"));
  return full;
}

bool HomebrewDiagnostics::linkPointsIntoNginxFull(const QString& linkPath) {
  std::error_code error;
  const std::filesystem::path destination =
      std::filesystem::read_symlink(QFile::encodeName(linkPath).toStdString(), error);
  if (error) {
    return false;
  }
  return QFile::decodeName(QByteArray::fromStdString(destination.native()))
      .contains(QLatin1String("/nginx-full/"));
}
