/*
 * Maps each error kind to a stable key and to an English message. The alert keys are built from
 * the raw value, so changing one also changes which texts are looked up.
 */
#include "platform/homebrew_permission_error.h"

QString HomebrewPermissionError::rawValue(Kind kind) {
  switch (kind) {
    case Kind::applescriptNilError:
      return QStringLiteral("homebrew_permissions.applescript_returned_nil");
    case Kind::elevationToolMissing:
      return QStringLiteral("homebrew_permissions.pkexec_missing");
    // Leaves the switch for the return at the end, which also gives a value outside the
    // enumeration a result.
    case Kind::elevationRefused:
      break;
    case Kind::commandFailed:
      return QStringLiteral("homebrew_permissions.command_failed");
  }
  return QStringLiteral("homebrew_permissions.pkexec_refused");
}

QString HomebrewPermissionError::alertTitleKey() const {
  // For commandFailed this gives "alert.errors.homebrew_permissions.command_failed.title".
  return QStringLiteral("alert.errors.") + rawValue(kind) + QStringLiteral(".title");
}

QString HomebrewPermissionError::alertDescriptionKey() const {
  return QStringLiteral("alert.errors.") + rawValue(kind) + QStringLiteral(".description");
}

// Returns string literals, so nothing is allocated in a noexcept method and the text stays valid
// after the exception is destroyed.
const char* HomebrewPermissionError::what() const noexcept {
  switch (kind) {
    case Kind::applescriptNilError:
      return "The administrator script did not complete.";
    case Kind::elevationToolMissing:
      return "No tool to ask for administrator rights was found.";
    case Kind::elevationRefused:
      break;
    case Kind::commandFailed:
      return "A command of the administrator script failed.";
  }
  return "Administrator rights were not granted.";
}
