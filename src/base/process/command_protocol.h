#pragma once

#include <QString>
#include <QStringList>

// Runs an executable directly, without a shell, and returns its standard output. Synchronous.
class CommandProtocol {
public:
  virtual ~CommandProtocol() = default;

  virtual QString execute(const QString& path, const QStringList& arguments, bool trimNewlines) = 0;
};
