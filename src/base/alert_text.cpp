#include "base/alert_text.h"

#include "base/localization.h"

namespace {

// One pass over the format, so that an argument which itself contains "%2" (a folder or site
// name) is shown as it is instead of being filled in again by the next argument.
QString fill(const QString& format, const QStringList& arguments) {
  QString text;
  text.reserve(format.size());
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c == u'%' && i + 1 < format.size() && format.at(i + 1).isDigit()) {
      const int number = format.at(i + 1).digitValue();
      if (number >= 1 && number <= arguments.size()) {
        text += arguments.at(number - 1);
        ++i;
        continue;
      }
    }
    text += c;
  }
  return text;
}

}  // namespace

QString AlertText::resolved() const {
  if (key.isEmpty()) {
    return {};
  }
  const QString text = localized(key);
  return arguments.isEmpty() ? text : fill(text, arguments);
}
