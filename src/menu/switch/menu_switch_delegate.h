#pragma once

#include "php/php_switcher_delegate.h"

#include <QPointer>

class MainMenu;

// The status menu as the switch road's delegate. The road may still hold it when the menu has
// gone (it locks the environment's weak reference on a worker), so it forwards only to a menu
// that still exists. Main thread.
class MenuSwitchDelegate : public PhpSwitcherDelegate {
public:
  explicit MenuSwitchDelegate(MainMenu* menu);

  // The menu's busy form is set by whoever starts the switch.
  void switchDidStart() override {}
  void switchDidComplete(const QString& version) override;

private:
  const QPointer<MainMenu> menu;
};
