#pragma once

#include "menu/menu_item.h"
#include "menu/menu_localizer.h"
#include "menu/menu_state.h"

#include <QString>

class PhpExtension;

// The status menu's layout: the sections in their fixed order, each gated by its display
// setting, every entry computed from one MenuState. While the environment is busy the menu ends
// after the Composer section. Pure: the same state and localiser give the same tree.
class StatusMenu {
public:
  static MenuItems populate(const MenuState& state, const MenuLocalizer& localizer);

private:
  StatusMenu(const MenuState& state, const MenuLocalizer& localizer);

  void addHeader();
  void addSwitcher();
  void addVersionItems();
  void addServicesEntry();
  void addValetSection();
  void addConfigSection();
  void addComposerSection();
  void addLimitsEntry();
  void addExtensionsSection();
  void addExtensionItem(const std::shared_ptr<PhpExtension>& extension, int position);
  void addXdebugSection();
  void addDoctorSection();
  void addPresetsSection();
  void addNoPresetsSection();
  void addFirstAidSection();
  void addCoreItems();

  void add(MenuItem item) { items.push_back(std::move(item)); }
  void addSeparator() { items.push_back(MenuItem::separator()); }
  QString text(const QString& key, const QStringList& arguments = {}) const;
  // The version the plain "php" formula installs, empty when unknown.
  QString aliasVersion() const;

  const MenuState& state;
  const MenuLocalizer& localizer;
  MenuItems items;
};
