/*
 * Makes the disk the default behind the shared file system interface.
 */
#include "base/files/active_file_system.h"

#include "base/files/real_file_system.h"

std::shared_ptr<FileSystemProtocol> ActiveFileSystem::makeDefault() {
  return std::make_shared<RealFileSystem>();
}
