#pragma once

#include <QString>

#include <sys/stat.h>

#include <optional>

// A folder reached from "/" one component at a time, each folder on the way checked before it is
// entered, and then held by its descriptor. Every folder on the way must belong to this user (see
// UserId) or to root and be closed to writing by its group and by others, or else be sticky and
// belong to one of the two (others may then add entries of their own, but move none of ours).
// Nobody else can then move the folder or one above it aside or put a link in its place, and what
// is reached through the descriptor is the very folder that was checked. A link on the way is
// followed, since it lies in a folder already found sound, and where it leads is checked the same
// way.
class GuardedFolder {
public:
  // Opens the folder at the absolute `path`; with `makeLast`, its last component is made (mode
  // 0700) when it does not exist. Nothing, with the reason in `fault`, when a folder on the way
  // is missing or fails the check.
  static std::optional<GuardedFolder> open(const QString& path, bool makeLast, QString& fault);

  ~GuardedFolder();
  GuardedFolder(GuardedFolder&& other) noexcept;
  GuardedFolder& operator=(GuardedFolder&& other) noexcept;
  GuardedFolder(const GuardedFolder&) = delete;
  GuardedFolder& operator=(const GuardedFolder&) = delete;

  // For openat() and the like; only to look up and make entries (it opens nothing for reading).
  int descriptor() const { return fd; }
  const struct stat& status() const { return folderStatus; }

  // Whether a folder with `status` may lie on the way: ours or root's, and nobody else may move
  // what it holds.
  static bool soundOnTheWay(const struct stat& status);

private:
  GuardedFolder(int fd, const struct stat& status) : fd(fd), folderStatus(status) {}

  int fd = -1;
  struct stat folderStatus {};
};
