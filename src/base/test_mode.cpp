/*
 * Detects a test run from the process environment alone.
 */
#include "base/test_mode.h"

#include <QtGlobal>

bool isRunningTests() {
  return qEnvironmentVariableIsSet("TEST_MODE") ||
         qEnvironmentVariableIsSet("XCTestConfigurationFilePath");
}
