#pragma once

#include "domain_list/row_menu.h"

#include <functional>

class QMenu;
class QWidget;

// Turns a row menu into a QMenu whose entries run `perform` with the entry they were made from,
// when clicked or by the shortcut they show while the menu is open.
QMenu* renderRowMenu(const RowMenu& menu, const std::function<void(const RowMenuItem&)>& perform,
                     QWidget* parent);
