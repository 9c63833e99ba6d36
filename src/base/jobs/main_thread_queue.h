#pragma once

#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

// The calls waiting for the main thread, in the order they were posted.
//
// Each call waits in a queue of ours behind a std::mutex, and the event that Qt carries across
// threads only says "run the next one". The hand-over thus rests on a lock that the race
// detectors see, even with a Qt library that was not built for them.
class MainThreadQueue : public QObject {
  Q_OBJECT

public:
  // Queues `call` for the thread of the application object and returns at once. Without an
  // application object the call is dropped unrun (with a log line).
  static void post(std::function<void()> call);

  // Makes the object the calls are run through; the application object's constructor calls it
  // on the main thread. Calling it again does nothing.
  static void makeReceiver();

  // Drops the calls still waiting, unrun; once the event loop has ended and the workers have
  // been joined, so that what they hold goes before the application object does. Main thread.
  static void dropPending();

  // From now on no call runs on the main thread: the calls waiting and those posted later are
  // dropped, and a job waiting for one (Jobs::onMainThreadAndWait) lets go. For an end that can no
  // longer run the event loop. Any thread.
  static void closeForGood();
  static bool isClosed();

private:
  MainThreadQueue() = default;
  static MainThreadQueue* receiverFor(QObject* application);

  Q_INVOKABLE void runNext();

  static std::atomic<bool> closed;
  static std::mutex mutex;
  static std::deque<std::function<void()>> pending;
};
