#pragma once

#include <QString>

#include <stdexcept>

// A Valet command ran but its effect was not seen on the disk afterwards: the HTTPS state or the
// isolation read back is not the one asked for. The domain list shows the command in its alert.
class ValetInteractionError : public std::runtime_error {
public:
  // `command` is the command line, or for a proxy its two lines joined by " && ".
  explicit ValetInteractionError(const QString& command)
      : std::runtime_error("Valet did not make the change: " + command.toStdString()),
        command(command) {}

  QString command;
};
