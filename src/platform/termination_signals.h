#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into the orderly quit (OrderlyQuit), so a desktop session that
// ends, a Ctrl-C in a terminal or a service manager stopping Corvane lets the work in hand finish,
// the settings be written out and the status item be taken down instead of killing the process
// mid-write, whatever is on screen.
class TerminationSignals : public QObject {
  Q_OBJECT

public:
  // After the application object exists; one per process.
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

private:
  static void handle(int signal);

  QSocketNotifier* notifier = nullptr;
};
