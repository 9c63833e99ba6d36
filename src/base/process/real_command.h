#pragma once

#include "base/process/command_protocol.h"

// Runs an executable directly: no shell, so the arguments arrive exactly as given.
class RealCommand : public CommandProtocol {
public:
  QString execute(const QString& path, const QStringList& arguments, bool trimNewlines) override;

  // Every line break (U+000A to U+000D, U+0085, U+2028, U+2029; CR LF as one) splits the text,
  // empty lines are dropped, and the rest is joined with "\n".
  static QString trimmingNewlines(const QString& text);
};
