#pragma once

#include <QString>

#include <exception>

// The Homebrew permission repair did not complete. The menu shows the alert of its kind.
class HomebrewPermissionError : public std::exception {
public:
  enum class Kind {
    // The administrator script could not run, was cancelled at its prompt, or a command in it
    // failed.
    applescriptNilError,
    // There is no tool to ask for administrator rights with (Linux: no pkexec).
    elevationToolMissing,
    // The request for administrator rights was dismissed or refused (Linux: pkexec).
    elevationRefused,
    // The rights were granted and a command of the script ran and failed (Linux: pkexec).
    commandFailed,
  };

  explicit HomebrewPermissionError(Kind kind) : kind(kind) {}

  // "homebrew_permissions.applescript_returned_nil", "homebrew_permissions.pkexec_missing",
  // "homebrew_permissions.pkexec_refused", "homebrew_permissions.command_failed".
  static QString rawValue(Kind kind);

  // The alert's keys: "alert.errors." + the raw value + ".title" and ".description".
  QString alertTitleKey() const;
  QString alertDescriptionKey() const;

  const char* what() const noexcept override;

  Kind kind;
};
