#pragma once

#include "base/active_instance.h"
#include "base/file_system_protocol.h"

// The process-wide file system: a RealFileSystem unless a test or the test configuration put the
// in-memory double in place.
class ActiveFileSystem : public ActiveInstance<FileSystemProtocol, ActiveFileSystem> {
 public:
  static std::shared_ptr<FileSystemProtocol> makeDefault();
};
