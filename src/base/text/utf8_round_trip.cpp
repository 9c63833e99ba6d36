/*
 * Converts a text to UTF-8 and back to detect changes.
 */
#include "base/text/utf8_round_trip.h"

bool survivesUtf8(const QString& text) {
  return text.isValidUtf16() && afterUtf8(text) == text;
}

QString afterUtf8(const QString& text) {
  return QString::fromUtf8(text.toUtf8());
}
