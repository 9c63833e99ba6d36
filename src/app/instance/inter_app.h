#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The "corvane://" commands other programs send. Each command only triggers what the status menu
// or the domain list also offers; nothing is answered to the sender, and no part of a URL ever
// reaches a shell or serves as a format: at most it fills a placeholder of a localised text.
//
// Batches that arrive before the start-up is ready wait, and run in the order they came once
// markReady() is called. So do batches that arrive while an alert one of them raised is open; a
// request equal to the one that raised it or to one already waiting is dropped then, and so is a
// switch to a version that is not installed while another such switch waits. Of a waiting batch
// only what its first URL asks for is kept, and at most `longestQueue` requests wait: later ones
// are dropped, which the log says once. Main thread only.
class InterApp {
public:
  struct Action {
    QString command;  // the prefix after "corvane://"
    std::function<void(const QString& argument)> action;
  };

  // The installed major.minor versions a switch may go to.
  using AvailableVersions = std::function<QStringList()>;

  static InterApp& shared();

  // The program asks PhpEnv::shared(); tests give their own list.
  explicit InterApp(AvailableVersions availableVersions = {});
  InterApp(const InterApp&) = delete;
  InterApp& operator=(const InterApp&) = delete;

  // The command table, in the order its rows are tried.
  const std::vector<Action>& commands() const { return table; }

  // A batch of URLs as the platform delivers it (possibly empty): only the first is read.
  void handle(const QStringList& urls);
  void handle(const QList<QUrl>& urls);

  // How many requests may wait at once.
  static constexpr qsizetype longestQueue = 100;

  // The start-up has reached "ready": runs what waited, then every later batch at once.
  void markReady();
  bool isReady() const { return ready; }

  // The URL's text without any "corvane://" in it.
  static QString commandText(const QString& url);
  // The last non-empty piece of the command text between "/"; empty when there is none.
  static QString argument(const QString& commandText);

private:
  // What a URL asks for: its command text cut after the longest command it begins with (the same
  // rows match it), and the argument where a row reads one. Nothing else of a URL is ever read.
  struct Request {
    QString command;
    QString argument;
    bool operator==(const Request&) const = default;
    friend size_t qHash(const Request& request, size_t seed = 0) {
      return qHashMulti(seed, request.command, request.argument);
    }
  };
  struct Waiting {
    Request request;
    bool unavailableSwitch;  // a switch to a version that was not installed when it came
  };

  std::optional<Request> requestOf(const QStringList& urls) const;
  bool isUnavailableSwitch(const Request& request) const;
  void wait(const Request& request);
  // Runs every row the request's command begins with; nothing when the preference forbids it.
  void act(const std::optional<Request>& request);
  void runWaiting();
  void switchPhp(const QString& version);

  AvailableVersions available;
  const std::vector<Action> table;
  bool ready = false;
  std::deque<Waiting> waiting;
  // How often each request waits, for the look-up that drops a repeated one.
  QHash<Request, int> waitingCount;
  bool unavailableSwitchWaits = false;
  // Each kind of drop is logged once until the queue has run empty.
  bool droppedForLength = false;
  bool droppedUnavailable = false;
  // The request act() runs, and the one whose alert is open (or about to open).
  const Request* acting = nullptr;
  std::optional<Request> alertRequest;
  // What the alert's posted calls hold on to, so that a handler gone by then is not touched.
  std::shared_ptr<InterApp*> self = std::make_shared<InterApp*>(this);
};
