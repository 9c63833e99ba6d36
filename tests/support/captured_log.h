#pragma once

#include "base/log.h"

#include <gtest/gtest.h>
#include <QString>

#include <string>

// Collects what the logger prints while it lives, at the level given (info unless told).
class CapturedLog {
public:
  explicit CapturedLog(Log::Verbosity level = Log::Verbosity::info)
      : before(Log::shared().verbosity()) {
    Log::shared().setVerbosity(level);
    testing::internal::CaptureStdout();
  }
  ~CapturedLog() {
    if (!taken) {
      testing::internal::GetCapturedStdout();
    }
    Log::shared().setVerbosity(before);
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  // What was printed so far; ends the capture.
  std::string text() {
    taken = true;
    return testing::internal::GetCapturedStdout();
  }
  QString qText() { return QString::fromStdString(text()); }

private:
  Log::Verbosity before;
  bool taken = false;
};

// Runs `work` with the log at info level and gives what it printed.
template <class Work>
std::string loggedBy(Work work) {
  CapturedLog log;
  work();
  return log.text();
}
