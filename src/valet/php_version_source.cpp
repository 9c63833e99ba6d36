/*
 * Gives each source of a PHP requirement its fixed text.
 */
#include "valet/php_version_source.h"

QString phpVersionSourceRawValue(PhpVersionSource source) {
  switch (source) {
    case PhpVersionSource::unknown:
      return QStringLiteral("unknown");
    case PhpVersionSource::require:
      return QStringLiteral("require");
    case PhpVersionSource::platform:
      return QStringLiteral("platform");
    case PhpVersionSource::valetphprc:
      return QStringLiteral("valetphprc");
    case PhpVersionSource::valetrc:
      return QStringLiteral("valetrc");
  }
  // Reached only by a value that is no enumerator. The switch has no default label, so compilers
  // can warn when a new enumerator lacks a case.
  return QStringLiteral("unknown");
}
