#pragma once

#include <QString>

#include <stdexcept>

// A site name or proxy domain that Valet would misread: as an option (a leading "-"), as a path
// (a "/"), cut apart (a control character, NUL among them), or as another name (a character
// without a UTF-8 form). It is refused before any command runs, so Valet never sees it.
class ValetNameError : public std::runtime_error {
public:
  enum Reason { leadingDash, slash, controlCharacter, notUtf8 };

  ValetNameError(const QString& value, Reason reason);

  // Throws ValetNameError when `value` cannot be handed to Valet as a name.
  static void refuseUnsafe(const QString& value);

  // The user-visible explanation, naming the value.
  QString message() const;

  QString value;
  Reason reason;
};
