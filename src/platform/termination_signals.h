#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into the orderly quit (OrderlyQuit), so a desktop session that
// ends, a Ctrl-C in a terminal or a service manager stopping Corvane lets the work in hand finish,
// the settings be written out and the status item be taken down instead of killing the process
// mid-write, whatever is on screen.
//
// The handlers are installed first thing in main, before any thread or job starts, and stay until
// the process ends: a signal that comes before the application object exists waits in the pipe,
// and one that comes while the process is being taken down is let go. Any number of signals ends
// the process once.
class TerminationSignals : public QObject {
  Q_OBJECT

public:
  // Makes the pipe and installs the handlers; once, before anything else of the program runs.
  static void installHandlers();

  // After the application object exists; one per process. Reads what the handlers wrote.
  explicit TerminationSignals(QObject* parent = nullptr);
  // The signals are ignored from here on: the quit is under way or done.
  ~TerminationSignals() override;

private:
  static void handle(int signal);
  void readPending();

  QSocketNotifier* notifier = nullptr;
};
