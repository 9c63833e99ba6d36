#pragma once

#include <QString>

// Tells the user that a global switch to `version` (major.minor) did not take: the linked
// version is not the one asked for. Offers the Valet repair.
class SwitchFailedAlert {
public:
  // Shows the alert modally (main thread only); true when the user chose the repair.
  static bool show(const QString& version);
};
