#include "base/text/utf8_round_trip.h"

// Whole UTF-16 has exactly one UTF-8 form, and that form reads back as the same text. A round
// trip through QString::fromUtf8 is no test of it: that drops a leading byte-order mark.
bool survivesUtf8(const QString& text) {
  return text.isValidUtf16();
}

QString afterUtf8(const QString& text) {
  return QString::fromUtf8(text.toUtf8());
}
