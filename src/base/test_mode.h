#pragma once

// True when the process runs under a test harness: the environment holds "TEST_MODE" or
// "XCTestConfigurationFilePath", with any value (an empty one too).
bool isRunningTests();
