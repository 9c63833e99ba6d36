/*
 * Finds the text for a key; an already localised one skips the string table.
 */
#include "base/alerts/alert_text.h"

#include "base/text/localization.h"

QString AlertText::resolved() const {
  if (key.isEmpty() || isLocalized) {
    return key;
  }
  return arguments.isEmpty() ? localized(key) : localized(key, arguments);
}
