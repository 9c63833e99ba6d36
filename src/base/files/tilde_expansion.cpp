/*
 * Replaces a leading tilde by text alone, without checking that anything exists.
 */
#include "base/files/tilde_expansion.h"

QString expandTilde(const QString& path, const QString& home) {
  if (path == QLatin1String("~")) {
    return home;
  }
  if (path.startsWith(QLatin1String("~/"))) {
    // Keeps the slash: "~/x" adds "/x".
    return home + path.mid(1);
  }
  return path;
}
