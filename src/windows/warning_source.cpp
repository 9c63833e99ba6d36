/*
 * Holds the two functions in function-local statics, empty until set and returned by reference so
 * that callers can assign them.
 */
#include "windows/warning_source.h"

std::function<QList<WarningContent>()>& WarningSource::currentSource() {
  static std::function<QList<WarningContent>()> source;
  return source;
}

std::function<void(std::function<void(QList<WarningContent>)>)>& WarningSource::refreshSource() {
  static std::function<void(std::function<void(QList<WarningContent>)>)> source;
  return source;
}
