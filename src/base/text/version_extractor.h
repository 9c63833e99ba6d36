#pragma once

#include <QString>

#include <optional>

// Finds the first version in a text such as command output ("PHP 8.1.12 (cli)").
class VersionExtractor {
public:
  // The pattern searched for; its "." stands for any one character but a line terminator.
  static QString pattern();

  // The text of the first version found, or nothing.
  static std::optional<QString> from(const QString& text);
};
