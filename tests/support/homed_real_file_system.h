#pragma once

#include "base/files/real_file_system.h"

#include <utility>

// The real file system with a home folder of the test's choosing.
class HomedRealFileSystem : public RealFileSystem {
public:
  explicit HomedRealFileSystem(QString home) : home(std::move(home)) {}
  QString homeDirectory() const override { return home; }

private:
  QString home;
};
