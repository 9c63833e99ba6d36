#pragma once

#include <QHashFunctions>
#include <QString>

#include <utility>

// A formula whose Homebrew service the application starts, stops, restarts or queries, and
// whether its services commands run with sudo. Compared and hashed by value.
class HomebrewFormula {
public:
  HomebrewFormula(QString name, bool elevated) : formulaName(std::move(name)), sudo(elevated) {}

  // The formula of the globally linked PHP, always elevated: "php" while Homebrew is faked,
  // otherwise the active installation's formula ("php" when there is none). Made anew on each call.
  static HomebrewFormula php();

  // The name Homebrew's services commands take ("php@8.1", "nginx", "dnsmasq").
  const QString& name() const { return formulaName; }
  // The services commands of this formula run with sudo.
  bool elevated() const { return sudo; }

  bool operator==(const HomebrewFormula& other) const {
    return sudo == other.sudo && formulaName == other.formulaName;
  }

private:
  QString formulaName;
  bool sudo;
};

inline size_t qHash(const HomebrewFormula& formula, size_t seed = 0) {
  return qHashMulti(seed, formula.name(), formula.elevated());
}
