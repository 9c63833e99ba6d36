#pragma once

#include "php/watch/file_watch_protocol.h"

#include <memory>

// File watching on Qt's file-system watcher, driven by the event loop of the thread that made it
// (the main thread). The system's watch on a file follows the file object, which an atomic save
// replaces by another: so the folder of every watched file is watched as well, and whenever a
// different file stands under a watched name, that one is watched from then on and its arrival
// reported as a change.
class QtFileWatch : public FileWatchProtocol {
public:
  QtFileWatch();
  ~QtFileWatch() override;
  QtFileWatch(const QtFileWatch&) = delete;
  QtFileWatch& operator=(const QtFileWatch&) = delete;

  std::unique_ptr<Watch> watchFile(const QString& path, Handler changed) override;
  std::unique_ptr<Watch> watchFolder(const QString& path, Handler changed) override;

private:
  class Engine;
  class EngineWatch;

  std::shared_ptr<Engine> engine;
};
