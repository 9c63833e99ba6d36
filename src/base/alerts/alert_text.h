#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// A user-visible alert text given as a key of the string table, optionally used as a format whose
// "%1", "%2", ... stand for the arguments in order.
class AlertText {
public:
  AlertText() = default;
  AlertText(const char* key) : key(QString::fromUtf8(key)) {}  // NOLINT: keys read best inline
  AlertText(QString key) : key(std::move(key)) {}              // NOLINT
  AlertText(QString key, QStringList arguments)
      : key(std::move(key)), arguments(std::move(arguments)) {}

  // A text that was localised already (and filled in), shown as it is.
  static AlertText alreadyLocalized(QString text) {
    AlertText result(std::move(text));
    result.isLocalized = true;
    return result;
  }

  // The localised text with the arguments in place; an empty key is the empty text, so an absent
  // description or a help button's missing title never reaches the string table.
  QString resolved() const;

private:
  QString key;
  QStringList arguments;
  bool isLocalized = false;
};
