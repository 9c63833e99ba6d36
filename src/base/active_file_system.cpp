/*
 * Makes a new RealFileSystem on each call, seen only through FileSystemProtocol.
 */
#include "base/active_file_system.h"

#include "base/real_file_system.h"

std::shared_ptr<FileSystemProtocol> ActiveFileSystem::makeDefault() {
  return std::make_shared<RealFileSystem>();
}
