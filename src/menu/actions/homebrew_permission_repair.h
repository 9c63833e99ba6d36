#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The administrator script that gives the Homebrew folders of the Valet services back to the
// user: it stops the services of nginx, dnsmasq and every available PHP version, then re-owns
// their Cellar folders. Every word of it (paths, formulae, the login name with ":admin") is one
// quoted shell word, so no value can end a word or add a command.
class HomebrewPermissionRepair {
public:
  struct Setup {
    // "/opt/homebrew" or "/usr/local".
    QString prefix;
    // "nginx" or "nginx-full".
    QString nginxFormula;
    // The formula of each available PHP version, in the environment's order ("php", "php@8.1").
    QStringList phpFormulae;
    QString userName;
  };

  // The machine's set-up now; nothing when the login name is not known yet.
  static std::optional<Setup> current();

  // nginx, dnsmasq, then the PHP formulae.
  static QStringList formulae(const Setup& setup);
  // The stop commands, then the ownership commands, all joined by " && ".
  static QString commandLine(const Setup& setup);
};
