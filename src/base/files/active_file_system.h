#pragma once

#include "base/files/file_system_protocol.h"
#include "base/jobs/active_instance.h"

// The process-wide file system: a RealFileSystem unless a test or the test configuration put the
// in-memory double in place.
class ActiveFileSystem : public ActiveInstance<FileSystemProtocol, ActiveFileSystem> {
public:
  static std::shared_ptr<FileSystemProtocol> makeDefault();
};
