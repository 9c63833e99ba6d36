#include "base/active_file_system.h"
#include "base/active_shell.h"

// The real shell and file system are not in this branch yet; every test here puts its own in
// place. Goes away once they land.
std::shared_ptr<ShellProtocol> ActiveShell::makeDefault() {
  return nullptr;
}
std::shared_ptr<FileSystemProtocol> ActiveFileSystem::makeDefault() {
  return nullptr;
}
