#pragma once

#include "base/paths.h"
#include "base/process/real_command.h"

#include <QString>
#include <QStringList>

// The linked PHP of the fake prefix, run for real: what the engine's edits look like to PHP.
namespace RealPhp {

inline QString run(const QStringList& arguments) {
  return RealCommand().execute(Paths::php(), arguments, false);
}

inline QString iniGet(const QString& key) {
  return run({QStringLiteral("-r"), QStringLiteral("echo ini_get('%1');").arg(key)});
}

// What "php -m" lists, sections and blank lines included.
inline QStringList modules() {
  return run({QStringLiteral("-m")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace RealPhp
