#pragma once

#include "php/watch/file_watch_protocol.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// File watching the test drives: it keeps every live watch and reports a change of a path when
// the test says so. Main thread, like the real one.
class FakeFileWatch : public FileWatchProtocol {
public:
  std::unique_ptr<Watch> watchFile(const QString& path, Handler changed) override {
    return add(path, std::move(changed));
  }
  std::unique_ptr<Watch> watchFolder(const QString& path, Handler changed) override {
    return add(path, std::move(changed));
  }

  // Calls the handler of every live watch on `path`.
  void change(const QString& path) {
    std::vector<Handler> handlers;
    for (const auto& [id, watch] : (*watches)) {
      if (watch.first == path) {
        handlers.push_back(watch.second);
      }
    }
    for (const auto& handler : handlers) {
      handler();
    }
  }

  // The paths of the live watches, in the order they were made.
  QStringList watchedPaths() const {
    QStringList paths;
    for (const auto& [id, watch] : *watches) {
      paths << watch.first;
    }
    return paths;
  }

private:
  using Watches = std::map<int, std::pair<QString, Handler>>;

  class FakeWatch : public Watch {
  public:
    FakeWatch(std::weak_ptr<Watches> watches, int id) : watches(std::move(watches)), id(id) {}
    ~FakeWatch() override {
      if (const auto live = watches.lock()) {
        live->erase(id);
      }
    }

  private:
    std::weak_ptr<Watches> watches;
    int id;
  };

  std::unique_ptr<Watch> add(const QString& path, Handler changed) {
    const int id = nextId++;
    watches->emplace(id, std::make_pair(path, std::move(changed)));
    return std::make_unique<FakeWatch>(watches, id);
  }

  std::shared_ptr<Watches> watches = std::make_shared<Watches>();
  int nextId = 0;
};
