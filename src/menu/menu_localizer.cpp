/*
 * Looks keys up through localized(), using its one-argument form when there are no arguments.
 */
#include "menu/menu_localizer.h"

#include "base/text/localization.h"

MenuLocalizer stringTableLocalizer() {
  return [](const QString& key, const QStringList& arguments) {
    return arguments.isEmpty() ? localized(key) : localized(key, arguments);
  };
}
