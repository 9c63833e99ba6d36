#pragma once

#include <QString>

// The machine field of uname(2) for the running process ("x86_64", "arm64", Linux's "aarch64"),
// unless the test configuration has put another architecture in place.
QString machineArchitecture();

// Used by the test configuration: from now on machineArchitecture() answers `architecture`.
void overrideMachineArchitecture(const QString& architecture);
