#include "base/text/platform_regex.h"

QRegularExpression platformRegex(const QString& pattern) {
  // (*ANY) makes every Unicode newline a line terminator, and "." never matches one of those.
  QRegularExpression expression(QStringLiteral("(*ANY)") + pattern,
                                QRegularExpression::UseUnicodePropertiesOption);
  expression.optimize();
  return expression;
}
