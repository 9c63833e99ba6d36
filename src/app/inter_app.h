#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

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
// batch equal to the one that raised it or to one already waiting is dropped then. Main thread
// only.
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

  // The start-up has reached "ready": runs what waited, then every later batch at once.
  void markReady();
  bool isReady() const { return ready; }

  // The URL's text without any "corvane://" in it.
  static QString commandText(const QString& url);
  // The last non-empty piece of the command text between "/"; empty when there is none.
  static QString argument(const QString& commandText);

private:
  void act(const QStringList& urls);
  void runWaiting();
  void switchPhp(const QString& version);

  AvailableVersions available;
  const std::vector<Action> table;
  bool ready = false;
  std::vector<QStringList> waiting;
  // The batch act() runs, and the one whose alert is open (or about to open).
  const QStringList* acting = nullptr;
  std::optional<QStringList> alertBatch;
  // What the alert's posted calls hold on to, so that a handler gone by then is not touched.
  std::shared_ptr<InterApp*> self = std::make_shared<InterApp*>(this);
};
