#pragma once

#include "windows/warnings_window.h"

#include <functional>

// Where the warnings window takes its list: the doctor's warnings as they stand, and a new
// evaluation of the checks. Both reach the application core through these two functions, which
// the application sets at start.
namespace WarningSource {

std::function<QList<WarningContent>()>& currentSource();
std::function<void(std::function<void(QList<WarningContent>)>)>& refreshSource();

inline QList<WarningContent> current() {
  return currentSource() ? currentSource()() : QList<WarningContent>{};
}
inline void refresh(std::function<void(QList<WarningContent>)> done) {
  if (refreshSource()) {
    refreshSource()(std::move(done));
  } else {
    done(current());
  }
}

}  // namespace WarningSource
