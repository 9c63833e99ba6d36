#pragma once

#include "base/files/file_opener_protocol.h"
#include "base/jobs/active_instance.h"

// The process-wide file opener. The application installs the one of its platform layer; until
// then a request is logged and nothing opens.
class ActiveFileOpener : public ActiveInstance<FileOpenerProtocol, ActiveFileOpener> {
public:
  static std::shared_ptr<FileOpenerProtocol> makeDefault();
};
