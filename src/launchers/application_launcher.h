#pragma once

#include <QString>

#include <chrono>

// The platform's part of the programs a site can be opened with: finding a program by its name,
// and starting it on a path. What is looked for, and in which order, the engine decides.
class ApplicationLauncher {
public:
  virtual ~ApplicationLauncher() = default;

  // True when a program of this name can be found. A search still going after `timeout` is given
  // up and counts as not found. Blocks: background jobs only.
  virtual bool isInstalled(const QString& name, std::chrono::milliseconds timeout) = 0;

  // Starts the program of this name on `path` (a file or a folder) without waiting for it to end.
  // Whether it started is not reported. Blocks: background jobs only.
  virtual void open(const QString& name, const QString& path) = 0;
};
