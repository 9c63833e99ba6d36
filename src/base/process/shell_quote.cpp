/*
 * Closes and reopens the quotes around an inner one: it's becomes 'it'\''s', and empty text
 * becomes ''.
 */
#include "base/process/shell_quote.h"

QString shellQuote(const QString& value) {
  QString quoted = value;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
