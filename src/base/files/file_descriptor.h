#pragma once

#include <unistd.h>

#include <utility>

// A descriptor of ours, closed on every way out of a scope (nothing to close when negative).
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd(fd) {}
  ~FileDescriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd; }
  int release() { return std::exchange(fd, -1); }

private:
  int fd;
};
