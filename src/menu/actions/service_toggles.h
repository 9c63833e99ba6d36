#pragma once

#include "homebrew/homebrew_formula.h"

#include <QObject>
#include <QSet>

#include <functional>

// The services toggles that are running, kept apart from the grid that started them: the menu is
// rebuilt often, and a grid built while a toggle runs must show that service as busy too (and
// not offer a second toggle), while the toggle's end must not reach a grid that is gone.
// Main thread only.
class ServiceToggles : public QObject {
  Q_OBJECT

public:
  // What toggles one service; blocks, and runs in a background job.
  using Work = std::function<void(const HomebrewFormula&)>;

  // The application's record, made on first use and kept for the life of the process.
  static ServiceToggles& shared();

  bool isBusy(const HomebrewFormula& formula) const { return running.contains(formula); }

  // Runs `work` for `formula` in a background job, the formula busy until it has ended (also
  // when it throws). A formula already being toggled is left alone; returns whether it started.
  bool toggle(const HomebrewFormula& formula, Work work);

Q_SIGNALS:
  // A toggle started or ended.
  void changed();

private:
  QSet<HomebrewFormula> running;
};
